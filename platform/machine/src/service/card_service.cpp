// The service's listener, its connections' threads, its run and its stop.
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <list>
#include <thread>

#include "machine/service.h"
#include "service/connection.h"
#include "service/service_core.h"
#include "wire/channel.h"
#include "wire/machine_files.h"

namespace machine {
namespace {

constexpr std::chrono::milliseconds kLook{100};           // how often Run looks about
constexpr std::chrono::milliseconds kSaveEvery{1000};     // how often the cards' state is written

// Device and inode of the directory. A missing directory yields all zeros with `exists` false, so
// it equals only another missing one.
struct DirectoryIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool exists = false;
    bool operator==(const DirectoryIdentity&) const = default;
};

DirectoryIdentity IdentityOf(const std::filesystem::path& directory)
{
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) return {};
    return {status.st_dev, status.st_ino, true};
}

}  // namespace

struct CardService::Impl {
    // Kept in a std::list so each element stays at one address while its thread holds a reference
    // to it.
    struct Connection {
        wire::Channel channel;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    service::ServiceCore core;
    DirectoryIdentity directory;
    UniqueFd serviceLock;
    wire::Listener listener;
    std::thread acceptor;
    std::mutex connectionsLock;
    std::list<Connection> connections;

    Impl(std::shared_ptr<Machine> machine, ServiceOptions options) : core(std::move(machine), std::move(options))
    {
        const std::filesystem::path& path = core.TheMachine().Directory();
        directory = IdentityOf(path);
        int error = 0;
        // A zero wait makes the lock fail at once when another service holds it; EWOULDBLOCK then
        // picks the "another service" message.
        serviceLock = wire::LockFile(wire::ServiceLockPath(path), std::chrono::milliseconds(0), error);
        if (!serviceLock)
            throw ServiceError(error == EWOULDBLOCK ? "another machine service serves " + path.string()
                                                    : "the service's lock in " + path.string() +
                                                          " cannot be had (" + std::strerror(error) + ")");
        const std::string address = wire::ServiceAddress(path, error);
        // When the address is empty, the error reported is the one from ServiceAddress.
        if (!address.empty()) listener = wire::Listener::Bind(address, error);
        if (!listener)
            throw ServiceError("no socket can be had for the machine " + path.string() + " (" + std::strerror(error) +
                               ")");
        // The acceptor starts only after the lock and listener exist, so a throw above leaves no
        // thread to join.
        acceptor = std::thread([this] { Accept(); });
    }

    // The order matters. The stop flag is set first. The listener is shut so Accept returns, and
    // the acceptor is joined so no connection is added afterwards. Each channel is then shut so
    // its ServeConnection returns, and the threads are joined. Only after that are the sessions'
    // files closed and the cards' state saved.
    ~Impl()
    {
        core.RequestStop();
        listener.Shutdown();
        acceptor.join();
        listener = {};  // the address is free from here on
        {
            std::lock_guard guard(connectionsLock);
            for (Connection& connection : connections) connection.channel.Shutdown();
        }
        for (Connection& connection : connections) connection.thread.join();
        core.EndAll();
        SaveCards();
    }

    void Accept()
    {
        // The loop ends when Accept returns an empty channel, as it does after Shutdown.
        while (wire::Channel channel = listener.Accept()) {
            std::lock_guard guard(connectionsLock);
            // Reaping here keeps finished connections from piling up between Run's looks.
            Reap();
            Connection& connection = connections.emplace_back();
            connection.channel = std::move(channel);
            // The reference stays valid because an element is erased only in Reap, after its
            // thread is joined.
            connection.thread = std::thread([this, &connection] {
                service::ServeConnection(connection.channel, core);
                connection.done = true;
            });
        }
    }

    // Joins the threads of connections that have ended. Under connectionsLock.
    void Reap()
    {
        for (auto connection = connections.begin(); connection != connections.end();) {
            if (!connection->done) {
                ++connection;
                continue;
            }
            // This join returns promptly, because `done` is set as the thread's last step.
            connection->thread.join();
            connection = connections.erase(connection);
        }
    }

    void SaveCards()
    {
        for (const HostedCard& card : core.TheMachine().HostedCards()) card.driver->SaveState();
    }
};

CardService::CardService(std::shared_ptr<Machine> machine, ServiceOptions options)
    : impl_(std::make_unique<Impl>(std::move(machine), std::move(options)))
{
}

CardService::~CardService() = default;

// The persistence is stored so that Status can show it. The loop wakes every kLook, or sooner once
// a stop is requested.
void CardService::Run(std::optional<std::chrono::milliseconds> persist)
{
    impl_->core.SetPersistence(persist);
    auto lastSave = std::chrono::steady_clock::now();
    while (!impl_->core.WaitForStop(kLook)) {
        {
            std::lock_guard guard(impl_->connectionsLock);
            impl_->Reap();
        }
        if (std::chrono::steady_clock::now() - lastSave >= kSaveEvery) {
            impl_->SaveCards();
            lastSave = std::chrono::steady_clock::now();
        }
        // A directory removed or replaced by another (a different device or inode) ends the run.
        if (IdentityOf(impl_->core.TheMachine().Directory()) != impl_->directory) {
            impl_->core.Log("the machine directory has gone");
            return;
        }
        const auto idle = impl_->core.Idle();
        // For example, with `persist` at 5000 ms and the last program gone 6 s ago, the run ends.
        // Without `persist`, only a stop or the directory's loss ends it.
        if (persist && idle && *idle >= *persist) {
            impl_->core.Log("no program for " + std::to_string(persist->count()) + " ms");
            return;
        }
    }
}

void CardService::RequestStop() { impl_->core.RequestStop(); }

std::string CardService::Status() const { return impl_->core.Status(); }

}  // namespace machine
