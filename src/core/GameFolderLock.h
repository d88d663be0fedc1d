#pragma once

#include <string>

// One game to a folder: two copies playing in one folder would each write
// their own copy of the saves and settings over the other's. The lock is
// the system's lock on the file "brackenfold.lock" in the working folder,
// taken without waiting and held while this lives; the system lets it go
// when the process ends, however it ends, so no crash leaves it held, and
// what the file says never keeps a copy out (a folder copied while its
// game plays holds a file naming that game). A lock file that is another
// file's too (a copy of the folder by hard links, a save's second name)
// loses this folder's name before it is locked, as the system's lock on it
// is that folder's, and its other names keep it. The file also names the
// process holding it and its folder, for a copy that the system gives no
// lock (ENOLCK): there the file stands in for the lock, put in place whole
// by the copy that takes the folder (LockRecord), and a file naming no
// running copy of this folder is set aside for a fresh one. The file goes
// when its holder ends. A lock file or record there that cannot be read is
// no sign that the folder is free: whether another copy holds it cannot be
// told, and nothing there is touched.
class GameFolderLock {
public:
    // Clears first what copies that no longer run left beside the lock file.
    GameFolderLock();
    ~GameFolderLock();
    GameFolderLock(const GameFolderLock&) = delete;
    GameFolderLock& operator=(const GameFolderLock&) = delete;

    // Another process holds the folder.
    bool HeldByAnother() const { return heldByAnother_; }
    // Why it cannot be told whether another process holds the folder: a
    // lock file or a record there that could not be opened or read. The
    // start cannot go on. Empty otherwise.
    const std::string& CannotTell() const { return cannotTell_; }
    // Why the folder could not be held against a second copy, when it
    // could not be and no other process holds it (a folder the game cannot
    // write to, with no lock file in it; a lock file that is no plain file
    // and cannot be set aside); empty otherwise.
    const std::string& Failure() const { return failure_; }
    // How the folder is held when the system gives no lock; empty otherwise.
    const std::string& Note() const { return note_; }

private:
    // One try; false when it must be made again, the lock file having
    // changed under it.
    bool Take();
    // False, with why in failure_ or cannotTell_, when the lock file cannot
    // be opened.
    bool Open();
    // With the system's lock on the open file.
    bool TakeLocked();
    // Closes the lock file after what was in its place was acted on, with
    // how that went; a try, as Take is.
    bool Settle(bool heldByAnother, const std::string& unread, const std::string& left);
    // Without a lock from the system, whose refusal noLock tells.
    void TakeByRecord(const std::string& noLock);
    void WriteHolder() const;
    void Close();

    // The lock file, locked; or, without locks, this process's record that
    // is in its place.
    int file_ = -1;
    bool writable_ = false;
    bool heldByAnother_ = false;
    std::string cannotTell_;
    std::string failure_;
    std::string note_;
};
