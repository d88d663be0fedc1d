#pragma once

#include <functional>
#include <optional>
#include <string>

// This process's record (a LockHolder's line), written whole in a file of
// its own beside the lock file, "<lock file>.<number>-<start>", and linked
// under a name in one step. A link never replaces a file, so of copies
// linking at once exactly one does, and the others find its record. Where
// the system gives no lock, the record so linked in the lock file's place
// stands in for the lock.
//
// What is under a name and holds no running copy of this folder (its
// process ended, or its folder is another, whose copy took it along) is
// stale, and goes, but only under the name's claim: this process's record
// linked under the name and ".aside", taken the same way. One copy at a
// time holds a claim, and while it does nothing else takes away what is
// under the name (a copy takes away only its own record, and a link only
// fills an empty place). So the claimant removes what it reads there under
// the claim, and only while that is byte for byte the stale record it
// judged before: never a record that another copy put in its place
// meanwhile, whatever number the system gave that record's file. A claim
// that a killed copy left is stale in its turn and goes under its own
// claim, one ".aside" longer; the system's bound on a name's length ends
// the chain.
//
// Of two copies finding one stale record, one claims it and the other
// finds that claim, which names a running copy, and is refused; or it
// claims after the first let go, and finds under its claim the first one's
// record, or an empty place that it fills or loses to the first. A third
// copy linking meanwhile finds the stale record (and is refused by the
// claim) or the empty place, and then either it or the claimant holds the
// folder, the other finding its record. No order leaves two holding.
//
// What is under a name and could not be read (no descriptor left, no
// permission, a failed read) is neither a record nor an empty place, and a
// record naming a process the system will not tell of (its files unread,
// or hidden from this user) is neither held nor stale: the step cannot
// tell, removes nothing, and says why in unread.
class LockRecord {
public:
    enum class Outcome { kTaken, kHeldByAnother, kCannotTell, kFailed };

    // Writes this process's record beside lockFile, the lock file's name;
    // none is written into a folder that has no room for it, nor when the
    // system does not tell this process's start.
    explicit LockRecord(const std::string& lockFile);
    // Its own file goes; the record stays where it is linked.
    ~LockRecord();
    LockRecord(const LockRecord&) = delete;
    LockRecord& operator=(const LockRecord&) = delete;

    bool IsWritten() const { return file_ >= 0; }
    // Links the record under name, unless what is there holds the folder;
    // what is stale there goes first, under the name's claim.
    Outcome LinkInPlace(const std::string& name, std::string& unread) const;
    // Runs change while the record is linked under the name's claim.
    Outcome UnderClaim(const std::string& name, const std::function<void()>& change, std::string& unread) const;
    // The record's file, open, for a holder to know it by as it ends; this
    // holds it no more.
    int Release();

    // What is under name is a record of a running copy of this folder;
    // false, with unread set, when that cannot be told.
    static bool HoldsTheFolder(const std::string& name, std::string& unread);
    // Clears what copies that no longer run left beside lockFile: their own
    // files, and claims; a copy killed as it takes the folder leaves them.
    // False, with unread set, at a claim that cannot be told stale.
    static bool ClearWhatEndedCopiesLeft(const std::string& lockFile, std::string& unread);

private:
    // Removes what is under name while it still holds the stale record.
    Outcome SetAsideStale(const std::string& name, const std::string& stale, std::string& unread) const;

    std::string own_;
    int file_ = -1;
};
