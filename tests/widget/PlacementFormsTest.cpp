/*
 * Checks that the icon window, the replace dialog and the clipboard viewer save their corner when
 * unloaded and take it up again when loaded. A PlacedForm describes what differs between the
 * three, and both suites combine it with a table of cases, so one test body serves all three. The
 * restore tests write the settings file before the program starts and then look at where the form
 * stands; the save tests move a form, unload it, read the file and load it again. Positions are in
 * twips, and a corner off the screen is expected to be replaced by the centre.
 */
#include "ProgramFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "app/iconwin/FrmMain.h"
#include "app/replace/FrmReplace.h"
#include "core/IniFile.h"
#include "core/NumberText.h"
#include "platform/App.h"
#include "platform/MsgBox.h"
#include "platform/Screen.h"

using namespace Qt::StringLiterals;

namespace yurane::testing {
namespace {

using namespace platform;

// One of the three forms that reopen where they were left.
struct PlacedForm {
    // The first half of a test's name; the second half is the name of the case it is combined
    // with.
    const char* name;
    QString topKey;
    QString leftKey;
    Form& (*load)(); // once the program runs
    // Unloading is what writes the position. For the icon window it also ends the program.
    void (*unload)();
    bool stopsOnNotANumber; // its load reports a saved text that is not a number
};

const PlacedForm kMain{"FrmMain",
                       u"MainTop"_s,
                       u"MainLeft"_s,
                       []() -> Form& { return FrmMain.Get(); },
                       [] { Unload(FrmMain); },
                       false};
const PlacedForm kReplace{"FrmReplace",
                          u"ReplTop"_s,
                          u"ReplLeft"_s,
                          []() -> Form& { return FrmReplace.Get(); },
                          [] { Unload(FrmReplace); },
                          true};
const PlacedForm kViewer{"FrmClBord",
                         u"ClipTop"_s,
                         u"ClipLeft"_s,
                         []() -> Form& { return FrmClBord.Get(); },
                         [] { Unload(FrmClBord); },
                         false};

void PrintTo(const PlacedForm& form, std::ostream* os) {
    *os << form.name;
}

// Saved texts may name the screen's edges, which the test learns only at run time.
QString savedText(const QString& text) {
    // Turns the placeholders into numbers. On a screen 28800 twips wide with 15 twips to a pixel,
    // {W} becomes 28800 and {W+1} becomes 28815, the first pixel position past the edge that still
    // counts as on the screen. A text without placeholders comes back unchanged.
    const float pixel = Screen.TwipsPerPixelX();
    QString resolved = text;
    resolved.replace(QStringLiteral("{W+1}"), singleToText(Screen.Width() + pixel));
    resolved.replace(QStringLiteral("{H+1}"), singleToText(Screen.Height() + pixel));
    resolved.replace(QStringLiteral("{W}"), singleToText(Screen.Width()));
    resolved.replace(QStringLiteral("{H}"), singleToText(Screen.Height()));
    return resolved;
}

// The conversion's result is used without a check, so the text must be a number once its
// placeholders are filled in; "abc" or an empty text may not be passed.
float savedNumber(const char* text) {
    return static_cast<float>(*textToNumber(savedText(QString::fromUtf8(text))));
}

// On a screen 16200 twips high, a form of 3195 twips belongs at 8100 - 1597.5 = 6502.5, which need
// not fall on a whole pixel.
float centredTop(const Form& form) {
    return Screen.Height() / 2 - form.Height() / 2;
}
float centredLeft(const Form& form) {
    return Screen.Width() / 2 - form.Width() / 2;
}

// NotANumber means a message and a stopped load just for a form with stopsOnNotANumber; the other
// forms are then expected centred, with no message.
enum class Expect { Restored, Centred, NotANumber };

struct RestoreCase {
    const char* name;
    const char* top; // nullptr: the key is missing
    // As with the top, a null pointer leaves the line out of the file, while "" writes the key
    // with nothing after the equals sign.
    const char* left;
    Expect expect;
};

void PrintTo(const RestoreCase& saved, std::ostream* os) {
    *os << saved.name;
}

// The screen's edges count as on the screen: 0, {W} and {H} are restored, one pixel further is
// not. One bad coordinate is enough to centre the form in both directions; a good top of 3000 is
// not kept beside a left of -600.
const RestoreCase kRestoreCases[] = {
    {"NoSettings", nullptr, nullptr, Expect::Centred},
    {"OnTheScreen", "3000", "1500", Expect::Restored},
    {"TopLeftCorner", "0", "0", Expect::Restored},
    {"LeftMissing", "3000", nullptr, Expect::Centred},
    {"TopMissing", nullptr, "1500", Expect::Centred},
    {"LeftEmpty", "3000", "", Expect::Centred},
    {"LeftNegative", "3000", "-600", Expect::Centred},
    {"TopNegative", "-15", "1500", Expect::Centred},
    {"LeftOnTheRightEdge", "3000", "{W}", Expect::Restored},
    {"TopOnTheBottomEdge", "{H}", "1500", Expect::Restored},
    {"LeftOnASecondMonitor", "3000", "{W+1}", Expect::Centred},
    {"TopBelowTheScreen", "{H+1}", "1500", Expect::Centred},
    {"TopNotANumber", "abc", "1500", Expect::NotANumber},
    {"LeftNotANumber", "3000", "12x", Expect::NotANumber},
};

class RestoreTest : public ProgramFixture,
                    public ::testing::WithParamInterface<std::tuple<PlacedForm, RestoreCase>> {};

TEST_P(RestoreTest, OpensAtTheSavedCornerWhenItLiesOnTheScreenElseCentred) {
    const auto& [placed, saved] = GetParam();
    QStringList lines{QStringLiteral("[Position]")};
    if (saved.top != nullptr) {
        lines << placed.topKey + u'=' + savedText(QString::fromUtf8(saved.top));
    }
    if (saved.left != nullptr) {
        lines << placed.leftKey + u'=' + savedText(QString::fromUtf8(saved.left));
    }
    WriteSettings(lines);
    const QString before = SettingsText();
    Start();
    // Fetching the form loads it if the start has not done so already, and the load is what reads
    // the saved corner.
    const Form& form = placed.load();

    if (saved.expect == Expect::NotANumber && placed.stopsOnNotANumber) {
        // The replace dialog's load stops at the failed conversion, and reports it.
        EXPECT_EQ(boxes, std::vector<RecordedBox>({{u"型が一致しません。"_s, vbInformation}}));
        EXPECT_EQ(gMsgResult, vbOK);
        // The load broke off before giving the form a place, so it still stands at 0, 0.
        EXPECT_EQ(form.Top(), 0);
        EXPECT_EQ(form.Left(), 0);
    } else if (saved.expect == Expect::Restored) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(form.Top(), savedNumber(saved.top));
        EXPECT_EQ(form.Left(), savedNumber(saved.left));
    } else {
        EXPECT_TRUE(boxes.empty());
        // One pixel of slack, because the computed centre can lie between two pixels.
        EXPECT_NEAR(form.Top(), centredTop(form), Screen.TwipsPerPixelY());
        EXPECT_NEAR(form.Left(), centredLeft(form), Screen.TwipsPerPixelX());
    }
    EXPECT_EQ(SettingsText(), before) << "a load writes nothing";
}

// Three forms by fourteen cases make 42 tests, named like FrmReplace_LeftEmpty.
INSTANTIATE_TEST_SUITE_P(ThreeForms, RestoreTest,
                         ::testing::Combine(::testing::Values(kMain, kReplace, kViewer),
                                            ::testing::ValuesIn(kRestoreCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

struct SaveCase {
    const char* name;
    // Left comes before top here, the other way round from RestoreCase.
    const char* left;
    const char* top;
    bool reopensThere; // else centred: the save keeps a place off the screen, the load refuses it
};

void PrintTo(const SaveCase& where, std::ostream* os) {
    *os << where.name;
}

const SaveCase kSaveCases[] = {
    {"OnTheScreen", "1500", "4500", true},
    {"PastTheRightEdge", "{W+1}", "3000", false},
};

class SaveTest : public ProgramFixture,
                 public ::testing::WithParamInterface<std::tuple<PlacedForm, SaveCase>> {
protected:
    // The program starts again after the icon window's unload ended it.
    Form& reload(const PlacedForm& placed) {
        // Unloading the icon window ended the program, so it has to be started afresh before a
        // form can be loaded. After unloading one of the other two, the icon window is still there
        // and the running program goes on.
        if (!FrmMain.IsLoaded()) {
            StartOver();
            Main();
        }
        return placed.load();
    }
};

// The file is compared as text, in the form singleToText gives, and then the form is loaded again
// to close the circle. PastTheRightEdge shows the split of duties: the unload writes the place as
// it is, and the next load turns it down.
TEST_P(SaveTest, UnloadWritesThePositionAndTheNextLoadReadsIt) {
    const auto& [placed, where] = GetParam();
    const float left = savedNumber(where.left);
    const float top = savedNumber(where.top);
    Start();
    Form& form = placed.load();
    form.Show();
    ProcessEvents();
    form.Move(left, top);
    ProcessEvents();
    placed.unload();
    ProcessEvents();

    EXPECT_EQ(iniRead(SettingsPath(), u"Position"_s, placed.topKey), singleToText(top));
    EXPECT_EQ(iniRead(SettingsPath(), u"Position"_s, placed.leftKey), singleToText(left));
    const Form& again = reload(placed);
    if (where.reopensThere) {
        // Exact equality holds because 1500 and 4500 twips are whole pixels at 15 twips each, 100
        // and 300.
        EXPECT_EQ(again.Top(), top);
        EXPECT_EQ(again.Left(), left);
    } else {
        EXPECT_NEAR(again.Top(), centredTop(again), Screen.TwipsPerPixelY());
        EXPECT_NEAR(again.Left(), centredLeft(again), Screen.TwipsPerPixelX());
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeForms, SaveTest,
                         ::testing::Combine(::testing::Values(kMain, kReplace, kViewer),
                                            ::testing::ValuesIn(kSaveCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
} // namespace yurane::testing
