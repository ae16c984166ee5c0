/*
 * Fixture members that need the start-up header: teardown, the nested wave-dialog script and the
 * text of the message boxes.
 */
#include "dialog_fixture.h"

#include "window/start_up.h"

// Clears the platform record, so OnWindows9x in one test does not carry over into the next.
DialogTest::~DialogTest() { PlatformVersion = OSVERSIONINFOA{}; }

void DialogTest::InWaveConfigFromConsole(std::function<void(TWaveConfig&)> script)
{
    // The settings script is queued first; when it runs, it queues the wave script and then clicks
    // Advanced, which opens the wave dialog.
    InSettings([script](TSettingsDialog& settings) {
        InWaveConfig(script);
        Click(*settings.AdvancedButton);
    });
    Click(*form_->SettingsButton);
}

std::vector<std::string> DialogTest::BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : desktop().Boxes()) texts.push_back(box.text);
    return texts;
}
