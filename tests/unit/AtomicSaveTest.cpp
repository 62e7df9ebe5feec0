/*
 * Checks that saving an INI file leaves either the old or the new content whole, whichever step of
 * the save breaks. The fixture puts oldFile into a fresh temporary directory. A test then saves
 * through the real file system, or through one that fails or stops at a chosen call of a chosen
 * step. Afterwards it judges by the directory itself: stored() is compared with the two byte
 * images, and entries() shows whether a temporary file stayed behind.
 */
#include "core/AtomicSave.h"
#include "core/IniFile.h"
#include "support/FaultyFileSystem.h"

#include <QDir>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <ostream>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace yurane;
using namespace yurane::test;
using namespace Qt::StringLiterals;

namespace {

bool onWindows() {
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

// The two images have the same length and differ in the ClipCheck digit alone, so newFile is
// exactly what writing 0 into oldFile must give. A size check could not tell them apart.
const QByteArray oldFile = "; every line after a cut would be lost\r\n[Position]\r\nMainTop=1\r\n"
                           "[Options]\r\nClipCheck=1\r\n";
const QByteArray newFile = "; every line after a cut would be lost\r\n[Position]\r\nMainTop=1\r\n"
                           "[Options]\r\nClipCheck=0\r\n";

class SaveTest : public testing::Test {
protected:
    // Must stay declared before path, whose initializer calls dir.filePath(); members are
    // initialized in order of declaration.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"yurane.ini"_s);

    // A failed ASSERT here keeps the test body from running, so no test starts without the old
    // file in place.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(oldFile), oldFile.size());
    }

    // Drops the result of the write, so the callers judge by what is on disk.
    void writeClipCheck(FileSystem& files) const {
        iniWrite(path, u"Options"_s, u"ClipCheck"_s, u"0"_s, files);
    }

    // A file that cannot be opened gives empty bytes, which equal neither image, so a lost file
    // fails the comparisons.
    QByteArray stored() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden files are listed too, so a leftover with a leading dot would show. The order by name
    // is relied on where a test indexes the list or compares it with a sorted one.
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
};

struct FaultCase {
    const char* name;
    // Each fault names a step, which call of that step it hits, counted from 1, and what happens
    // there.
    std::vector<Fault> faults;
    // The expected return value. It is kept apart from replaced because a save can put the new
    // file in place and still report failure, as with the error at close.
    bool saved;
    bool replaced; // the new file is in place, whether or not the save is sure of it
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveFaultTest : public SaveTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(SaveFaultTest, KeepsOneWholeFileAndNoTemporary) {
    const FaultCase& c = GetParam();
    FaultyFileSystem files(c.faults);
    // Built in memory beforehand, so the faults hit nothing but the save itself.
    const QByteArray content = iniWithValue(oldFile, u"Options"_s, u"ClipCheck"_s, u"0"_s);
    EXPECT_EQ(saveAtomically(files, path, content), c.saved);
    EXPECT_EQ(stored(), c.replaced ? newFile : oldFile);
    // Holds for the failing cases as well: a save that gives up must take its temporary file away.
    EXPECT_EQ(entries(), QStringList{u"yurane.ini"_s});
}

// One refused creation is made good under another name, while three in a row end the save. A short
// write is continued by the next call; if that call fails, the partial temporary file must never
// reach the real name.
INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultTest,
    testing::Values(
        FaultCase{"no fault", {}, true, true},
        FaultCase{"short writes finished by the next calls",
                  {{Step::Write, 1, Effect::Short}, {Step::Write, 2, Effect::Short}},
                  true,
                  true},
        FaultCase{"disk full after a short write",
                  {{Step::Write, 1, Effect::Short}, {Step::Write, 2, Effect::Fail}},
                  false,
                  false},
        FaultCase{"disk full at the first write", {{Step::Write, 1, Effect::Fail}}, false, false},
        FaultCase{"IO error at sync", {{Step::Sync, 1, Effect::Fail}}, false, false},
        FaultCase{
            "IO error at close after the sync", {{Step::Close, 1, Effect::Fail}}, false, true},
        FaultCase{"rename refused", {{Step::Rename, 1, Effect::Fail}}, false, false},
        FaultCase{"temporary name taken so made under another",
                  {{Step::Create, 1, Effect::Fail}},
                  true,
                  true},
        FaultCase{"temporary file not created",
                  {{Step::Create, 1, Effect::Fail},
                   {Step::Create, 2, Effect::Fail},
                   {Step::Create, 3, Effect::Fail}},
                  false,
                  false}),
    [](const testing::TestParamInfo<FaultCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here. The names above hold just
        // letters and spaces, so replacing the spaces is enough.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(SaveTest, FolderSyncFailureAfterTheRenameReportsTheNewFileAsUnsure) {
    FaultyFileSystem files({{Step::SyncFolder, 1, Effect::Fail}});
    EXPECT_FALSE(saveAtomically(files, path, newFile));
    EXPECT_EQ(stored(), newFile);
}

// A kill before each step leaves the old or the new file whole; the next save removes what
// the killed one left and writes the value.
TEST_F(SaveTest, KillBeforeAnyStepIsRepairedByTheNextWrite) {
    const Step steps[] = {Step::Read, Step::List,  Step::Remove, Step::Create,    Step::Write,
                          Step::Sync, Step::Close, Step::Rename, Step::SyncFolder};
    for (const Step step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        {
            // The block destroys the killed file system before the directory is looked at and
            // repaired.
            FaultyFileSystem killed({{step, 1, Effect::Kill}});
            writeClipCheck(killed);
        }
        const QByteArray afterKill = stored();
        // Both images are accepted because the outcome depends on the step: a kill at the rename
        // leaves the old file, a kill after it the new one.
        EXPECT_TRUE(afterKill == oldFile || afterKill == newFile);
        // Writes the value the old file holds already.
        EXPECT_TRUE(iniWrite(path, u"Options"_s, u"ClipCheck"_s, u"1"_s));
        EXPECT_EQ(stored(), oldFile);
        // If the old file survived, the value is already right, yet the leftover must still go.
        // The clean-up therefore cannot depend on the content changing.
        EXPECT_EQ(entries(), QStringList{u"yurane.ini"_s});
    }
}

TEST_F(SaveTest, KillBeforeTheRenameLeavesTheOldFileAndATemporaryOfOurs) {
    FaultyFileSystem killed({{Step::Rename, 1, Effect::Kill}});
    writeClipCheck(killed);
    EXPECT_EQ(stored(), oldFile);
    const QStringList names = entries();
    // Fatal, because names.at(1) below needs the second entry. The temporary name extends the
    // file's own name and so sorts after it.
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(isSaveLeftover(names.at(1), u"yurane.ini"));
}

TEST_F(SaveTest, RemovesOnlyTheTemporaryFilesOfThisFile) {
    // Each name misses the pattern in one way: another file, another suffix, upper-case digits,
    // seven digits, nine digits, no hex digits. The one to be removed has exactly eight lower-case
    // ones.
    const QStringList others = {u"other.ini.saving-0123abcd"_s,   u"yurane.ini.bak"_s,
                                u"yurane.ini.saving-0123ABCD"_s,  u"yurane.ini.saving-0123abc"_s,
                                u"yurane.ini.saving-0123abcde"_s, u"yurane.ini.saving-notes"_s};
    for (const QString& name : others + QStringList{u"yurane.ini.saving-0123abcd"_s}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    writeClipCheck(systemFileSystem());
    EXPECT_EQ(stored(), newFile);
    QStringList expected = others + QStringList{u"yurane.ini"_s};
    expected.sort();
    EXPECT_EQ(entries(), expected);
}

// Two writers of one file (two instances through a linked folder, another tool): neither's
// clean-up may take the other's temporary file away while it is being written.
TEST_F(SaveTest, TwoWritersAtOnceEachSaveWhole) {
    constexpr int saves = 300;
    // Atomic because both threads add to it.
    std::atomic<int> failed = 0;
    const auto write = [&](const QByteArray& content) {
        for (int i = 0; i < saves; ++i) {
            failed += saveAtomically(systemFileSystem(), path, content) ? 0 : 1;
        }
    };
    std::thread other(write, oldFile);
    write(newFile);
    // The join comes before the checks, and before the locals that the lambda holds by reference
    // go away. Either thread may have saved last, so either image is right.
    other.join();
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(stored() == oldFile || stored() == newFile);
    EXPECT_EQ(entries(), QStringList{u"yurane.ini"_s});
}

TEST_F(SaveTest, KeepsThePermissionsOfTheFile) {
    if (onWindows()) {
        GTEST_SKIP() << "a Windows file's permissions are the folder's, and stay with the file";
    }
    // Owner-only access, which a newly created file does not usually get, so a save that forgot to
    // carry the permissions over would show.
    const QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
    writeClipCheck(systemFileSystem());
    EXPECT_EQ(stored(), newFile);
    // The "user" flags repeat the owner's for a file of one's own.
    const QFileDevice::Permissions userFlags =
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(QFile::permissions(path) & ~userFlags, permissions);
}

TEST_F(SaveTest, ReplacesTheFileALinkPointsToAndKeepsTheLink) {
    if (onWindows()) {
        GTEST_SKIP() << "a user makes no symbolic links on Windows (QFile::link makes a shortcut)";
    }
    const QString link = dir.filePath(u"link.ini"_s);
    ASSERT_TRUE(QFile::link(path, link));
    iniWrite(link, u"Options"_s, u"ClipCheck"_s, u"0"_s);
    EXPECT_EQ(stored(), newFile);
    // Renaming the new file onto the link's own name would have turned the link into a plain file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

} // namespace
