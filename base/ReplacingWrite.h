// A file written whole or not at all. The writer puts its bytes into a new file of a temporary
// name in the target's own folder, and only once every byte is there does that file take the
// target's place (replacing a file of that name in one step). A write that fails half-way (a
// full disk, a folder that went away) therefore leaves an existing target exactly as it was and
// no new file that looks saved: the temporary file is removed. On Windows a target that is a
// device (NUL, COM1, ...) or a read-only file is refused. Elsewhere a device (the null device,
// a full-disk device, a pipe) is written straight, as it cannot be replaced.
#pragma once

#include <string>

class ReplacingWrite {
public:
    // target: the file's path as UTF-8 (any language; past the classic length limit too).
    explicit ReplacingWrite(std::string target);
    // A temporary file that was not committed is removed.
    ~ReplacingWrite();
    ReplacingWrite(const ReplacingWrite&) = delete;
    ReplacingWrite& operator=(const ReplacingWrite&) = delete;

    // Makes the temporary file beside the target, new and empty, under a name no other file
    // has. False when the folder takes no new file (it does not exist, it is read-only, ...),
    // or (on Windows) the target is a device or a read-only file.
    bool Begin();
    // Where the writer puts the bytes (UTF-8): the temporary file, or a device target itself;
    // empty before Begin succeeded.
    const std::string& WritePath() const { return m_temp; }
    // The written temporary file (closed by the writer) takes the target's place. False when it
    // cannot (the target is in use, read-only, a folder): the target is as it was and the
    // temporary file is gone.
    bool Commit();
    // The writer failed: the temporary file is removed, the target untouched.
    void Abandon();

private:
    std::string m_target;
    std::string m_temp;
    bool m_direct = false;  // the target is a device: written in place, never renamed or removed
};
