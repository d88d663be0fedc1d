#pragma once

#include <string>

// One game to a folder: two copies playing in one folder would each write
// their own copy of the saves and settings over the other's. The lock is
// the system's lock on the file "brackenfold.lock" in the working folder,
// taken without waiting and held while this lives; the system lets it go
// when the process ends, however it ends, so no crash leaves it held. The
// file also names the process holding it, so a copy that the system gives
// no lock (ENOLCK) still finds the one that holds the folder. The file goes
// when its holder ends.
class GameFolderLock {
public:
    GameFolderLock();
    ~GameFolderLock();
    GameFolderLock(const GameFolderLock&) = delete;
    GameFolderLock& operator=(const GameFolderLock&) = delete;

    // Another process holds the folder.
    bool HeldByAnother() const { return heldByAnother_; }
    // Why the folder could not be held against a second copy, when it
    // could not be and no other process holds it (a folder the game cannot
    // write to, a lock file that is no plain file and cannot be set aside);
    // empty otherwise.
    const std::string& Failure() const { return failure_; }
    // How the folder is held when the system gives no lock; empty otherwise.
    const std::string& Note() const { return note_; }

private:
    // One try; false when it must be made again, the lock file having
    // changed under it.
    bool Take();
    bool Open();
    // Whether the lock file names another process that still runs.
    bool NamesAnotherRunningCopy() const;
    bool WriteHolder() const;
    void Close();

    int file_ = -1;
    bool writable_ = false;
    bool heldByAnother_ = false;
    std::string failure_;
    std::string note_;
};
