/*
 * Checks which settings file the program picks, that it reads and writes that one alone, and what
 * a failed write reports. Each location case redirects HOME into the scratch folder before the
 * start, then follows one file from the first read to the write on exit. The last test captures
 * the process's standard error around single calls of Set_Ini.
 */
#include "ProgramFixture.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace yurane::testing {
namespace {

using namespace Qt::StringLiterals;

struct LocationCase {
    const char* name;
    bool portable;       // a settings file lies beside the program
    bool configHomeSet;  // XDG_CONFIG_HOME names the configuration folder
    const char* written; // where the settings end up, under the scratch folder
};

// GoogleTest finds this function by its name and parameter type, and prints the case's name in
// messages instead of the bytes of the struct.
void PrintTo(const LocationCase& c, std::ostream* os) {
    *os << c.name;
}

// PortableCopy has both conditions set, so it also shows that a file beside the program wins over
// XDG_CONFIG_HOME.
const LocationCase kLocationCases[] = {
    {"PortableCopy", true, true, "yurane.ini"},
    {"ConfigHome", false, true, "config/yurane/yurane.ini"},
    {"HomeConfigByDefault", false, false, "home/.config/yurane/yurane.ini"},
};

class SettingsLocationTest : public ProgramFixture,
                             public ::testing::WithParamInterface<LocationCase> {
protected:
    void SetUp() override {
        if (!GetParam().configHomeSet &&
            QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows) {
            GTEST_SKIP() << "Windows keeps the settings in its known folder, not under HOME";
        }
        ProgramFixture::SetUp();
        home_ = qgetenv("HOME");
        qputenv("HOME", QDir(ProgramDir()).filePath(u"home"_s).toLocal8Bit());
        // Comes after ProgramFixture::SetUp, so that a value set there does not reach the case
        // that falls back to HOME.
        if (!GetParam().configHomeSet) {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        qputenv("HOME", home_);
    }
    QString Under(const char* path) const {
        return QDir(ProgramDir()).filePath(QString::fromUtf8(path));
    }

private:
    QByteArray home_;
};

TEST_P(SettingsLocationTest, ReadsAndWritesOneFileCreatingItsFolderOnTheFirstWrite) {
    const QString file = Under(GetParam().written);
    if (GetParam().portable) {
        WriteSettingsTo(file, {u"[Options]"_s, u"ClipCheck=0"_s});
    }
    Start();
    EXPECT_EQ(gIniPath.toString(), file);
    // The portable file says "0"; without a file the setting defaults to "1", so the value tells
    // whether the file was read.
    EXPECT_EQ(gClipCheck, GetParam().portable ? u"0"_s : u"1"_s);
    EXPECT_EQ(QFileInfo::exists(QFileInfo(file).path()), GetParam().portable)
        << "nothing is created before the first write";

    ChooseFromMenu(u"終了(&X)"_s);
    EXPECT_FALSE(iniRead(file, u"Position"_s, u"MainTop"_s).isEmpty());
    EXPECT_FALSE(iniRead(file, u"Position"_s, u"ReplLeft"_s).isEmpty());
    for (const char* other : {"yurane.ini", "config", "home/.config"}) {
        // Skips the place the case itself uses: for ConfigHome, "config" is the start of the
        // file's path, and the other two must not exist.
        if (!file.startsWith(Under(other))) {
            EXPECT_FALSE(QFileInfo::exists(Under(other))) << other << " is left alone";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, SettingsLocationTest, ::testing::ValuesIn(kLocationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the process writes on its standard error while `run` runs.
QString standardErrorOf(const std::function<void()>& run) {
    QTemporaryFile file;
    if (!file.open()) {
        ADD_FAILURE() << "no file for standard error";
        return {};
    }
    // Sends text buffered earlier to the real standard error; the flush after run() likewise puts
    // its output into the file before the descriptor is switched back.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its offset with the file, which stands at the end after
    // writing.
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}

using SettingsWriteTest = ProgramFixture;

// Silent on screen, a failed write of the settings is one line on standard error.
TEST_F(SettingsWriteTest, AFailedWriteSaysSoInOneLineOnStandardError) {
    Start();
    const auto write = [] { Set_Ini(u"Options"_s, u"ClipCheck"_s, u"0"_s); };
    EXPECT_EQ(standardErrorOf(write), QString());

    // The successful write has left the file there. Its folder must go too, because a file is
    // about to take the folder's path.
    ASSERT_TRUE(QFile::remove(SettingsPath()));
    ASSERT_TRUE(QDir(QFileInfo(SettingsPath()).path()).removeRecursively());
    // A file where the settings' folder should be: neither the folder nor the file can be made.
    WriteSettingsTo(QFileInfo(SettingsPath()).path(), {});
    EXPECT_EQ(standardErrorOf(write),
              u"yurane: the setting [Options] ClipCheck could not be saved in "_s +
                  QDir::toNativeSeparators(SettingsPath()) + u'\n');
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace yurane::testing
