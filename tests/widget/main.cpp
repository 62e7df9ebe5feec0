#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Qt's offscreen screen, and a second one to its right, higher up and with a panel-free work
// area of its own: a window dropped there stays there.
constexpr char kScreens[] = R"({"screens": [
    {"name": "primary", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96,
     "logicalBaseDpi": 96, "dpr": 1},
    {"name": "second", "x": 800, "y": -200, "width": 1024, "height": 768, "logicalDpi": 96,
     "logicalBaseDpi": 96, "dpr": 1}]})";

} // namespace

int main(int argc, char* argv[]) {
    // Beside the tests, by a relative path: Qt splits the platform's arguments at colons, and a
    // Windows path has one.
    static QTemporaryDir configDir(QStringLiteral("widget-tests-XXXXXX"));
    QFile config(configDir.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly) || config.write(kScreens) < 0) {
        return 1;
    }
    config.close();
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" + QDir().relativeFilePath(config.fileName()).toLocal8Bit());
    // On Windows Qt's offscreen platform reads its fonts from a folder of font files, not from
    // the system's list: the system's own folder.
    if (qEnvironmentVariableIsSet("WINDIR") && !qEnvironmentVariableIsSet("QT_QPA_FONTDIR")) {
        qputenv("QT_QPA_FONTDIR", qgetenv("WINDIR") + "/Fonts");
    }
    // The instance lock goes into a runtime directory of the tests' own, so that a running
    // instance of the program is neither seen nor disturbed.
    static QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    qputenv("LOCALAPPDATA", runtimeDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
