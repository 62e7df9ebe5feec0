#include "ReplaceDialogFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/Form.h"
#include "platform/TextMimeData.h"

#include <QPlainTextEdit>

namespace yurane::testing {
namespace {

using namespace platform;

// Another program's clipboard, which counts what the program asks of it.
class CountingOwner final : public ClipboardSystem {
public:
    uint64_t ChangeCount() const override { return changes; }
    Offer OffersText() override {
        ++questions;
        return offer;
    }
    std::optional<QString> ReadText() override {
        ++transfers;
        return text;
    }
    bool SetText(const QString&) override { return writable; }

    // Another program copies: what it says it holds, and what it delivers when asked.
    void Copy(Offer offered, std::optional<QString> delivered) {
        offer = offered;
        text = std::move(delivered);
        questions = 0;
        transfers = 0;
        ++changes;
        emit Changed();
    }

    Offer offer = Offer::NoText;
    std::optional<QString> text;
    uint64_t changes = 0;
    bool writable = true;
    int questions = 0;
    int transfers = 0;
};

class ClipboardReadTest : public ReplaceDialogFixture {
protected:
    std::unique_ptr<ClipboardSystem> MakeClipboardSystem() override {
        auto owner = std::make_unique<CountingOwner>();
        owner_ = owner.get();
        return owner;
    }

    CountingOwner* owner_ = nullptr;
};

const QString kCannotRead = QStringLiteral("<<表示できません>>　・") +
                            QStringLiteral("クリップボードからテキストを取得できませんでした。");

struct CopyCase {
    const char* name;
    Offer offer;
    std::optional<QString> delivered; // nullopt: the transfer fails
    int transfers;
    QString clipText;
    QString viewerText;
    bool replaceEnabled;
    bool showEnabled;
};

class CopyTest : public ClipboardReadTest, public ::testing::WithParamInterface<CopyCase> {};

// With watching on and the dialog never opened, the notification loads the dialog (whose
// Form_Load reads) and then reads itself: the owner serves one transfer for the change.
TEST_P(CopyTest, EachChangeIsReadOnceAndAFailedReadIsNotReplaced) {
    const CopyCase& c = GetParam();
    owner_->Copy(Offer::Text, QStringLiteral("before"));
    StartWatching(QStringLiteral("1"));
    gClipText = QStringLiteral("before");

    owner_->Copy(c.offer, c.delivered);
    ASSERT_TRUE(FrmReplace.IsLoaded());

    EXPECT_EQ(owner_->transfers, c.transfers);
    EXPECT_LE(owner_->questions, 1);
    EXPECT_EQ(gClipText, c.clipText);
    EXPECT_EQ(FrmClBord->TxtClBord->toPlainText(), c.viewerText);
    EXPECT_EQ(FrmReplace->CmdReplace->isEnabled(), c.replaceEnabled);
    EXPECT_EQ(FrmReplace->CmdShow->isEnabled(), c.showEnabled);

    FrmReplace->Show();
    ProcessEvents(); // the repaint sets the controls again from what was learnt
    EXPECT_EQ(FrmReplace->CmdReplace->isEnabled(), c.replaceEnabled);
    EXPECT_EQ(owner_->transfers, c.transfers);
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ClipboardRead, CopyTest,
    ::testing::Values(
        CopyCase{"Text",
                 Offer::Text,
                 QStringLiteral("after"),
                 1,
                 QStringLiteral("after"),
                 {},
                 true,
                 true},
        CopyCase{"EmptyText", Offer::Text, QString(), 1, QString(), {}, true, true},
        CopyCase{
            "NoText", Offer::NoText, std::nullopt, 0, QStringLiteral("before"), {}, false, false},
        // The owner did not answer whether it holds text: it is not asked again for the text.
        CopyCase{"Unanswered", Offer::Unanswered, QStringLiteral("never"), 0,
                 QStringLiteral("before"), kCannotRead, false, true},
        CopyCase{"TransferFails", Offer::Text, std::nullopt, 1, QStringLiteral("before"),
                 kCannotRead, false, true}),
    CaseName);

// What was read for one change does not outlive it.
TEST_F(ClipboardReadTest, TheNextChangeIsReadAgain) {
    StartWatching(QStringLiteral("1"));
    owner_->Copy(Offer::Text, std::nullopt);
    ASSERT_EQ(FrmClBord->TxtClBord->toPlainText(), kCannotRead);

    owner_->Copy(Offer::Text, QStringLiteral("next"));
    EXPECT_EQ(owner_->transfers, 1);
    EXPECT_EQ(gClipText, QStringLiteral("next"));
    EXPECT_TRUE(FrmReplace->CmdReplace->isEnabled());
}

enum class TurnTo { Menu, Dialog };

class RetryTest : public ClipboardReadTest, public ::testing::WithParamInterface<TurnTo> {
protected:
    void TurnToTheProgram() {
        if (GetParam() == TurnTo::Menu) {
            ChooseFromMenu({});
        } else {
            OpenDialog();
        }
    }
};

// The owner answers late once: opening the menu or the dialog reads the same content again, in
// one transfer, and nothing more once it has been read.
TEST_P(RetryTest, AFailedReadIsTriedAgainWhenTheUserTurnsToTheProgram) {
    StartWatching(QStringLiteral("1"));
    owner_->Copy(Offer::Text, std::nullopt);
    ASSERT_FALSE(FrmReplace->CmdReplace->isEnabled());
    owner_->text = QStringLiteral("late");
    owner_->transfers = 0;

    TurnToTheProgram();
    EXPECT_EQ(owner_->transfers, 1);
    EXPECT_EQ(gClipText, QStringLiteral("late"));
    EXPECT_TRUE(FrmReplace->CmdReplace->isEnabled());

    TurnToTheProgram();
    EXPECT_EQ(owner_->transfers, 1);
}

INSTANTIATE_TEST_SUITE_P(ClipboardRead, RetryTest, ::testing::Values(TurnTo::Menu, TurnTo::Dialog),
                         [](const auto& info) {
                             return std::string(info.param == TurnTo::Menu ? "Menu" : "Dialog");
                         });

// A write the window system did not take fails as the program's writes fail, not silently.
TEST_F(ClipboardReadTest, AWriteTheSystemRefusesFails) {
    owner_->writable = false;
    EXPECT_THROW(Clipboard().SetText(QStringLiteral("x")), Error);
}

// Other programs paste the program's text as UTF-8 encoded once per write, and Qt's own
// reads of it share the text itself.
TEST(TextMimeData, EncodesOncePerWriteWithoutCopies) {
    const QString text = QStringLiteral("置換 abc \U0001F600");
    TextMimeData data(text);
    const QByteArray first = data.data(QStringLiteral("text/plain"));
    const QByteArray second = data.data(QStringLiteral("text/plain;charset=utf-8"));
    EXPECT_EQ(first, text.toUtf8());
    EXPECT_EQ(first.constData(), second.constData()) << "encoded again for the second paste";
    EXPECT_EQ(data.text().constData(), text.constData());
    EXPECT_TRUE(data.data(QStringLiteral("text/uri-list")).isEmpty());
}

} // namespace
} // namespace yurane::testing
