// The registry's transactions over the hive file. The machine directory is
// looked up on every call, so a test that points ZAVO_MACHINE elsewhere gets
// that machine's registry. A hive that cannot be read is moved aside
// untouched and reported on stderr, and the process goes on with an empty
// registry; if it cannot even be moved, writes are refused rather than
// saving over it. A machine directory that cannot hold a hive (a file, say)
// fails every call. A write the file system refuses (a full disk, a
// read-only directory) fails with the reason and leaves the hive as it was;
// each failure is reported once, not on every call.
#include "registry_store.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "../immortal.h"
#include "hive_file.h"
#include "hive_format.h"
#include "win32/machine_dir.h"

namespace win32::registry {
namespace {

class Store {
public:
    Store() { pthread_atfork(&Store::BeforeFork, &Store::AfterForkInParent, &Store::AfterForkInChild); }

    static Store& Instance();

    LONG Read(const ReadTransaction& transaction)
    {
        std::lock_guard guard(lock_);
        if (!Select()) return ERROR_CANTREAD;
        Refresh(false);
        return transaction(tree_);
    }

    LONG Write(const WriteTransaction& transaction)
    {
        std::lock_guard guard(lock_);
        if (!Select()) return ERROR_CANTWRITE;
        if (!file_->Lock()) return Refused("cannot be locked", errno);
        struct Unlocker {
            HiveFile& file;
            ~Unlocker() { file.Unlock(); }
        } unlocker{*file_};
        Refresh(true);
        if (blocked_) return ERROR_CANTWRITE;
        bool changed = false;
        const LONG result = transaction(tree_, changed);
        if (result != ERROR_SUCCESS || !changed) return result;
        FileIdentity saved;
        if (!file_->Save(WriteHive(tree_), saved)) {
            const int error = errno;
            loaded_.reset();  // the tree holds a change the file does not: read it again
            return Refused("cannot be saved", error);
        }
        loaded_ = Loaded{saved, file_->Generation()};
        refusal_.clear();
        return ERROR_SUCCESS;
    }

private:
    struct Loaded {
        FileIdentity identity;
        std::uint64_t generation;
    };

    // The hive of the machine directory in use now; false when the directory
    // cannot hold one (reported once).
    bool Select()
    {
        auto directory = MachineDirectory();
        if (!file_ || file_->Directory() != directory) {
            file_ = std::make_unique<HiveFile>(directory);
            tree_ = Tree();
            loaded_.reset();
            blocked_ = false;
            usable_ = false;
            refusal_.clear();
        }
        // Looked at again until it can, so that a mended directory is taken up.
        if (!usable_) usable_ = MachineDirectoryUsable(directory);
        return usable_;
    }

    // `locked`: the caller holds the hive's lock.
    void Refresh(bool locked)
    {
        const Loaded now{file_->Identity(), file_->Generation()};
        if (loaded_ && loaded_->identity == now.identity && loaded_->generation == now.generation) return;
        HiveFile::Contents contents = file_->Read();
        if (!contents.identity.exists && contents.error == 0) {
            tree_ = InstallationTree();
            blocked_ = false;
            loaded_ = Loaded{{}, now.generation};
            return;
        }
        std::string reason;
        if (contents.error == 0) {
            HiveReadResult read = ReadHive(contents.text);
            if (read.tree) {
                tree_ = std::move(*read.tree);
                blocked_ = false;
                loaded_ = Loaded{contents.identity, now.generation};
                return;
            }
            reason = read.line != 0 ? "line " + std::to_string(read.line) + ": " + read.reason : read.reason;
        } else {
            reason = std::strerror(contents.error);
        }
        PutAside(reason, locked);
    }

    // The hive cannot be read: keep it, under the lock so that no writer
    // replaces it meanwhile, and start empty.
    void PutAside(const std::string& reason, bool locked)
    {
        const bool tookLock = !locked && file_->Lock();
        std::optional<std::filesystem::path> aside;
        // Another process may have put it aside or replaced it meanwhile.
        HiveFile::Contents again = file_->Read();
        const bool stillBad =
            again.error != 0 || (again.identity.exists && !ReadHive(again.text).tree.has_value());
        if (stillBad && again.identity.exists) aside = file_->MoveAside();
        if (tookLock) file_->Unlock();
        tree_ = Tree();
        if (!stillBad) {
            loaded_.reset();
            Refresh(locked);
            return;
        }
        if (aside) {
            std::cerr << "Registry: the hive " << file_->HivePath() << " cannot be read (" << reason
                      << "); it was moved aside to " << *aside << " and the registry starts empty.\n";
            blocked_ = false;
            loaded_ = Loaded{{}, file_->Generation()};
        } else {
            // Reported once per state of the file, not on every call.
            const FileIdentity identity = file_->Identity();
            if (!blocked_ || blockedIdentity_ != identity)
                std::cerr << "Registry: the hive " << file_->HivePath() << " cannot be read (" << reason
                          << ") and cannot be moved aside; it is left as it is, and registry changes are "
                             "refused.\n";
            blocked_ = true;
            blockedIdentity_ = identity;
            loaded_ = Loaded{identity, file_->Generation()};
        }
    }

    // A write the hive's file refused: reported unless it was the last
    // refusal reported, and answered with the Win32 error of its reason.
    LONG Refused(const char* what, int error)
    {
        std::ostringstream line;
        line << "Registry: the hive " << file_->HivePath() << ' ' << what << " (" << std::strerror(error) << ").\n";
        if (line.str() != refusal_) std::cerr << line.str();
        refusal_ = line.str();
        switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_CANTWRITE;
        }
    }

    static void BeforeFork() { Instance().lock_.lock(); }
    static void AfterForkInParent() { Instance().lock_.unlock(); }
    static void AfterForkInChild()
    {
        Store& store = Instance();
        // The lock file's descriptor is shared with the parent's: the child opens its own.
        if (store.file_) store.file_->DropInherited();
        store.lock_.unlock();
    }

    std::mutex lock_;
    std::unique_ptr<HiveFile> file_;
    Tree tree_;
    std::optional<Loaded> loaded_;
    bool blocked_ = false;
    FileIdentity blockedIdentity_;
    bool usable_ = false;   // the machine directory can hold the hive
    std::string refusal_;  // the last refused write reported

};

Store& Store::Instance()
{
    static Immortal<Store> store;
    return *store;
}

}  // namespace

LONG ReadRegistry(const ReadTransaction& transaction) { return Store::Instance().Read(transaction); }

LONG WriteRegistry(const WriteTransaction& transaction) { return Store::Instance().Write(transaction); }

}  // namespace win32::registry
