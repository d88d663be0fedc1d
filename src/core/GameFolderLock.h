#pragma once

#include <string>

// One game to a folder: two copies playing in one folder would each write
// their own copy of the saves and settings over the other's. The lock is
// the system's lock on the file "brackenfold.lock" in the working folder,
// taken without waiting and held while this lives; the system lets it go
// when the process ends, however it ends, so no crash leaves it behind.
class GameFolderLock {
public:
    GameFolderLock();
    ~GameFolderLock();
    GameFolderLock(const GameFolderLock&) = delete;
    GameFolderLock& operator=(const GameFolderLock&) = delete;

    // Another process holds the folder's lock.
    bool HeldByAnother() const { return heldByAnother_; }
    // Why the folder could not be locked, when it could not be and no other
    // process holds it (a folder the game cannot write to, a lock file that
    // is no plain file); empty otherwise.
    const std::string& Failure() const { return failure_; }

private:
    int file_ = -1;
    bool heldByAnother_ = false;
    std::string failure_;
};
