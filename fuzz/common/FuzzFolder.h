#pragma once
// What the harnesses that read the program's own files share: an abort that libFuzzer reports as a
// crash, and a private folder in which the program's "../" paths resolve while an input runs.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace kelda_fuzz {

inline void check(bool ok) {
    if (!ok) {
        abort();
    }
}

// The folder under which the private folder lies: TMPDIR when given, else memory (/dev/shm) where the
// system has it, since every input writes and syncs files there and a disk makes that the harness's
// bottleneck.
inline QString scratchBase() {
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (qEnvironmentVariableIsEmpty("TMPDIR") && memory.isDir() && memory.isWritable()) {
        return memory.filePath();
    }
    return QDir::tempPath();
}

// The folder the program's "../" paths name; it holds "bin", the working folder while an input runs.
inline QString privateRoot() {
    static QTemporaryDir root(scratchBase() + QStringLiteral("/vidara-fuzz-XXXXXX"));
    static const bool ready = QDir(root.path()).mkpath(QStringLiteral("bin"));
    check(ready);
    return root.path();
}

// Working in the private folder's "bin" for one input. The fuzzer writes its corpus relative to its
// own working folder between inputs, so that one comes back afterwards.
class WorkingFolder {
public:
    WorkingFolder() : m_previous(QDir::currentPath()) {
        check(QDir::setCurrent(privateRoot() + QStringLiteral("/bin")));
    }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString m_previous;
};

} // namespace kelda_fuzz
