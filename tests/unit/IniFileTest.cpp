/*
 * Pins down how values are found in and written to INI content, first on byte arrays and then on
 * real files. Tables of cases feed iniValue and iniWithValue, which need no file, and the fixture
 * at the end runs iniRead and iniWrite in a temporary directory. Expected results are compared
 * byte for byte, since lines that a write does not concern must survive unchanged. Text beyond
 * ASCII is put into the system's encoding first, and cases that this encoding cannot express are
 * skipped or expect no write.
 */
#include "core/IniFile.h"
#include "support/FaultyFileSystem.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

using namespace yurane;
using namespace Qt::StringLiterals;

namespace {

// Takes the length from the array type, because a QByteArray made from a plain pointer would stop
// at the first NUL. N counts the terminator that the compiler adds, hence N - 1.
template <qsizetype N> QByteArray bytesWithNul(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// Gives case content in the same encoding on each platform as the system's own files have, instead
// of fixing it to UTF-8.
QByteArray encoded(const QString& text) {
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

// Whether the system's 8-bit encoding (UTF-8 on Linux, the ANSI code page on Windows) has every
// character of the text.
bool systemEncodes(const QString& text) {
    // Without ConvertInitialBom the decoder would swallow a leading U+FEFF, and a text starting
    // with it would wrongly count as not encodable.
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
    return QString(decoder.decode(encoded(text))) == text;
}

// Test names from the case descriptions, for the test list and --gtest_filter.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    // GoogleTest allows only letters, digits and underscores, and the descriptions also hold
    // commas, hyphens and plus signs. Descriptions must still differ after the replacement. The
    // lambda takes unsigned char because std::isalnum is undefined for negative values.
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

// Serves as input for reading and also as the exact output expected from writing the same values
// one by one, so the order of its lines matters.
const QByteArray exampleFile = "[Position]\r\n"
                               "ClipTop=3000\r\n"
                               "ClipLeft=2880\r\n"
                               "ReplTop=4830\r\n"
                               "ReplLeft=4950\r\n"
                               "MainTop=10485\r\n"
                               "MainLeft=14790\r\n"
                               "[Options]\r\n"
                               "ClipCheck=1\r\n";

struct ReadCase {
    const char* name;
    QByteArray content;
    QString section;
    QString key;
    // Empty both for a key that is missing and for a key with an empty value; iniValue does not
    // tell the two apart.
    QString expected;
};

// GoogleTest finds this by argument lookup and shows the description in messages instead of the
// raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class IniValueTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniValueTest, ReadsTheValue) {
    const ReadCase& c = GetParam();
    // Plain ASCII cases pass this check. It is for the names and values whose characters the
    // system's code page may lack.
    if (!systemEncodes(c.section + c.key + c.expected)) {
        GTEST_SKIP() << "the system's encoding has no such characters";
    }
    EXPECT_EQ(iniValue(c.content, c.section, c.key), c.expected);
}

// Names match without regard to case or outer blanks, and the first match decides: a key that
// stands only in a second [P] is not found. CR and LF each end a line, so "[A]\r\r\n[P]\n\rk=1" is
// [A], [P] and k=1 with empty lines between. A line "[Q" without its bracket opens no section, so
// a key after it still belongs to the section before. The first equals sign splits the line, which
// makes the value of "k=a=b" a=b.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniValueTest,
    testing::Values(
        ReadCase{"example first key", exampleFile, u"Position"_s, u"ClipTop"_s, u"3000"_s},
        ReadCase{"example last key of a section", exampleFile, u"Position"_s, u"MainLeft"_s,
                 u"14790"_s},
        ReadCase{"example second section", exampleFile, u"Options"_s, u"ClipCheck"_s, u"1"_s},
        ReadCase{"example missing key", exampleFile, u"Options"_s, u"MainTop"_s, u""_s},
        ReadCase{"example missing section", exampleFile, u"Window"_s, u"MainTop"_s, u""_s},
        ReadCase{"empty content", "", u"Position"_s, u"MainTop"_s, u""_s},
        ReadCase{"names ignore case", "[pOSITION]\r\nmaintop=5\r\n", u"Position"_s, u"MainTop"_s,
                 u"5"_s},
        ReadCase{"blanks around names and value", " \t[ Position ] \r\n\t MainTop \t=  5 \t\r\n",
                 u"Position"_s, u"MainTop"_s, u"5"_s},
        ReadCase{"blanks around the asked names", "[Position]\r\nMainTop=5\r\n", u" Position "_s,
                 u" MainTop "_s, u"5"_s},
        ReadCase{"first key wins", "[P]\r\nk=1\r\nK=2\r\n", u"P"_s, u"k"_s, u"1"_s},
        ReadCase{"first section wins", "[P]\r\nk=1\r\n[p]\r\nk=2\r\n", u"P"_s, u"k"_s, u"1"_s},
        ReadCase{"key only in a later duplicate section", "[P]\r\na=1\r\n[P]\r\nk=2\r\n", u"P"_s,
                 u"k"_s, u""_s},
        ReadCase{"key of another section", "[A]\r\nk=1\r\n[B]\r\n", u"B"_s, u"k"_s, u""_s},
        ReadCase{"key before any section", "k=1\r\n[P]\r\n", u"P"_s, u"k"_s, u""_s},
        ReadCase{"comment is no key", "[P]\r\n;k=1\r\n", u"P"_s, u";k"_s, u""_s},
        ReadCase{"value holds an equals sign", "[P]\r\nk=a=b\r\n", u"P"_s, u"k"_s, u"a=b"_s},
        ReadCase{"empty value", "[P]\r\nk=\r\n", u"P"_s, u"k"_s, u""_s},
        ReadCase{"lone LF line ends", "[P]\nk=1\nj=2\n", u"P"_s, u"j"_s, u"2"_s},
        ReadCase{"lone CR line ends", "[P]\rk=1\rj=2\r", u"P"_s, u"j"_s, u"2"_s},
        ReadCase{"mixed line ends", "[A]\r\r\n[P]\n\rk=1", u"P"_s, u"k"_s, u"1"_s},
        ReadCase{"no final line break", "[P]\r\nk=1", u"P"_s, u"k"_s, u"1"_s},
        ReadCase{"key line without equals sign", "[P]\r\nk\r\nk=2\r\n", u"P"_s, u"k"_s, u"2"_s},
        ReadCase{"section line without bracket is no section", "[P\r\nk=1\r\n", u"P"_s, u"k"_s,
                 u""_s},
        ReadCase{"broken section line keeps the keys in the section before", "[P]\r\n[Q\r\nk=1\r\n",
                 u"P"_s, u"k"_s, u"1"_s},
        ReadCase{"text after the section bracket", "[P] ; note\r\nk=1\r\n", u"P"_s, u"k"_s, u"1"_s},
        ReadCase{"byte order mark before the first section", "\xEF\xBB\xBF[P]\r\nk=1\r\n", u"P"_s,
                 u"k"_s, u"1"_s},
        ReadCase{"NUL ends the value", bytesWithNul("[P]\r\nk=ab\0cd\r\n"), u"P"_s, u"k"_s,
                 u"ab"_s},
        ReadCase{"NUL bytes in other lines", bytesWithNul("\0\0[X]\0\r\n[P]\r\nk=1\r\n"), u"P"_s,
                 u"k"_s, u"1"_s},
        ReadCase{"name starting with U+FEFF", encoded(u"[P]\r\n\uFEFFk=1\r\nk=2\r\n"_s), u"P"_s,
                 u"\uFEFFk"_s, u"1"_s},
        ReadCase{"name without the U+FEFF of a line", encoded(u"[P]\r\n\uFEFFk=1\r\nk=2\r\n"_s),
                 u"P"_s, u"k"_s, u"2"_s},
        ReadCase{"value starting with U+FEFF", encoded(u"[P]\r\nk=\uFEFFv\r\n"_s), u"P"_s, u"k"_s,
                 u"\uFEFFv"_s},
        ReadCase{"full-width space is part of a name", encoded(u"[P]\r\n\u3000k=1\r\n"_s), u"P"_s,
                 u"k"_s, u""_s},
        ReadCase{"undecodable key name matches nothing", "[P]\r\n\xff=1\r\n", u"P"_s, u"\uFFFD"_s,
                 u""_s},
        ReadCase{"undecodable section name matches nothing", "[\xff]\r\nk=1\r\n", u"\uFFFD"_s,
                 u"k"_s, u""_s},
        ReadCase{"undecodable text after the section bracket", "[P] ;\xff\r\nk=1\r\n", u"P"_s,
                 u"k"_s, u"1"_s},
        ReadCase{"characters beyond ASCII", encoded(u"[設定]\r\nキー = 値\r\n"_s), u"設定"_s,
                 u"キー"_s, u"値"_s}),
    caseName<ReadCase>);

// The value buffer holds 1023 bytes in the file's encoding.
struct CutCase {
    const char* name;
    // Number of one-byte characters in front of tail, which sets where tail falls relative to the
    // limit.
    qsizetype asciiBytes;
    QString tail;
    qsizetype expectedAsciiBytes;
    // A tail is kept whole or dropped whole; half a character must never come back.
    bool tailKept;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class IniValueCutTest : public testing::TestWithParam<CutCase> {};

// Builds a value of a known byte length and expects it cut at the limit, or before it where a
// character would straddle it.
TEST_P(IniValueCutTest, CutsLongValuesOnACharacter) {
    const CutCase& c = GetParam();
    // The limit counts encoded bytes, so the tail is encoded here, while the expected text below
    // is put together from characters.
    const QByteArray value = QByteArray(c.asciiBytes, 'a') + encoded(c.tail);
    const QString expected =
        QString(c.expectedAsciiBytes, u'a') + (c.tailKept ? c.tail : QString());
    EXPECT_EQ(iniValue("[P]\r\nk=" + value + "\r\n", u"P"_s, u"k"_s), expected);
}

const QString wide = u"あ"_s;
// Depends on the system's encoding, for example 3 in UTF-8, so the cases below compute their
// lengths from it. It must be defined after wide, since globals of one file are initialized in
// order.
const qsizetype wideBytes = encoded(wide).size();

// With a wide character of 3 bytes, 1020 letters plus the character make 1023 bytes and stay
// whole. 1021 letters plus the character make 1024, so the character goes and 1021 letters remain,
// not 1023. After 1023 letters there is no room for any of it.
INSTANTIATE_TEST_SUITE_P(Boundary, IniValueCutTest,
                         testing::Values(CutCase{"1023 bytes whole", 1023, u""_s, 1023, false},
                                         CutCase{"1024 bytes cut", 1024, u""_s, 1023, false},
                                         CutCase{"megabyte line cut", 1 << 20, u""_s, 1023, false},
                                         CutCase{"wide character ending at 1023", 1023 - wideBytes,
                                                 wide, 1023 - wideBytes, true},
                                         CutCase{"wide character across 1023", 1024 - wideBytes,
                                                 wide, 1024 - wideBytes, false},
                                         CutCase{"wide character starting at 1023", 1023, wide,
                                                 1023, false}),
                         caseName<CutCase>);

struct WriteCase {
    const char* name;
    // The whole content before the write. Where the write is refused, after holds the same bytes.
    QByteArray before;
    QString section;
    QString key;
    QString value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class IniWithValueTest : public testing::TestWithParam<WriteCase> {};

// Compares the complete content, so a changed line break or a lost blank elsewhere fails as well
// as a wrong value.
TEST_P(IniWithValueTest, WritesTheKeyLine) {
    const WriteCase& c = GetParam();
    const QByteArray after = iniWithValue(c.before, c.section, c.key, c.value);
    EXPECT_EQ(after, c.after);
}

// A missing key goes right after the last key line of its section, or after the header if there is
// none, so blank lines and comments leading to the next section stay with that section. A new line
// ends in CR LF even among lone LF ends. A replaced line is rewritten whole: "  K = old  " becomes
// "k=v". Names or values that could not be read back from one key line, such as a key with an
// equals sign or a value with a line break, leave the content as it was.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniWithValueTest,
    testing::Values(
        WriteCase{"empty file", "", u"P"_s, u"k"_s, u"v"_s, "[P]\r\nk=v\r\n"},
        WriteCase{"new section at the end", "[A]\r\na=1\r\n", u"P"_s, u"k"_s, u"v"_s,
                  "[A]\r\na=1\r\n[P]\r\nk=v\r\n"},
        WriteCase{"new section after a last line without break", "[A]\r\na=1", u"P"_s, u"k"_s,
                  u"v"_s, "[A]\r\na=1\r\n[P]\r\nk=v\r\n"},
        WriteCase{"new key after the last key, before blanks and comments",
                  "[P]\r\na=1\r\n; note\r\nb=2\r\n\r\n; about Q\r\n[Q]\r\nq=1\r\n", u"P"_s, u"k"_s,
                  u"v"_s, "[P]\r\na=1\r\n; note\r\nb=2\r\nk=v\r\n\r\n; about Q\r\n[Q]\r\nq=1\r\n"},
        WriteCase{"new key in an empty section right after its header", "[P]\r\n\r\n; c\r\n[Q]\r\n",
                  u"P"_s, u"k"_s, u"v"_s, "[P]\r\nk=v\r\n\r\n; c\r\n[Q]\r\n"},
        WriteCase{"new key after a last line without break", "[P]\r\na=1", u"P"_s, u"k"_s, u"v"_s,
                  "[P]\r\na=1\r\nk=v\r\n"},
        WriteCase{"new key in a section with lone LF ends", "[P]\na=1\n[Q]\n", u"P"_s, u"k"_s,
                  u"v"_s, "[P]\na=1\nk=v\r\n[Q]\n"},
        WriteCase{"replaced key line, other lines byte for byte",
                  "; head \n[p]\r\n  K = old  \r\nx=1\n\n", u"P"_s, u"k"_s, u"v"_s,
                  "; head \n[p]\r\nk=v\r\nx=1\n\n"},
        WriteCase{"replaced last line without break", "[P]\r\nk=1", u"P"_s, u"k"_s, u"v"_s,
                  "[P]\r\nk=v\r\n"},
        WriteCase{"first of duplicate keys replaced", "[P]\r\nk=1\r\nk=2\r\n", u"P"_s, u"k"_s,
                  u"v"_s, "[P]\r\nk=v\r\nk=2\r\n"},
        WriteCase{"first of duplicate sections used", "[P]\r\na=1\r\n[P]\r\nk=2\r\n", u"P"_s,
                  u"k"_s, u"v"_s, "[P]\r\na=1\r\nk=v\r\n[P]\r\nk=2\r\n"},
        WriteCase{"blanks around the given names dropped", "", u" P "_s, u" k "_s, u"v"_s,
                  "[P]\r\nk=v\r\n"},
        WriteCase{"empty value", "[P]\r\nk=1\r\n", u"P"_s, u"k"_s, u""_s, "[P]\r\nk=\r\n"},
        WriteCase{"garbage lines kept", bytesWithNul("\0\xff\xfe junk\r\n[P\r\n=\r\n"), u"P"_s,
                  u"k"_s, u"v"_s, bytesWithNul("\0\xff\xfe junk\r\n[P\r\n=\r\n[P]\r\nk=v\r\n")},
        WriteCase{"value with a line break not written", "[P]\r\nk=1\r\n", u"P"_s, u"k"_s,
                  u"2\r\n[Q]"_s, "[P]\r\nk=1\r\n"},
        WriteCase{"section with a line break not written", "", u"P\nQ"_s, u"k"_s, u"v"_s, ""},
        WriteCase{"key with an equals sign not written", "", u"P"_s, u"k=x"_s, u"v"_s, ""},
        WriteCase{"key that reads as a comment not written", "", u"P"_s, u";k"_s, u"v"_s, ""},
        WriteCase{"key that reads as a section not written", "", u"P"_s, u"[k]"_s, u"v"_s, ""},
        WriteCase{"value with NUL not written", "", u"P"_s, u"k"_s, u"a\0b"_s, ""},
        WriteCase{"value the encoding cannot hold not written", "", u"P"_s, u"k"_s,
                  QString(QChar(0xD800)), ""},
        WriteCase{"byte order mark of the file kept", "\xEF\xBB\xBF[P]\r\nk=1\r\n", u"P"_s, u"k"_s,
                  u"2"_s, "\xEF\xBB\xBF[P]\r\nk=2\r\n"}),
    caseName<WriteCase>);

// Each new key lands behind the one written before it and a new section at the end, so the order
// of the calls alone produces the order of the file.
TEST(IniWithValue, WritingThePositionsInOrderGivesTheExampleFile) {
    const std::pair<const char*, const char*> positions[] = {
        {"ClipTop", "3000"},  {"ClipLeft", "2880"}, {"ReplTop", "4830"},
        {"ReplLeft", "4950"}, {"MainTop", "10485"}, {"MainLeft", "14790"}};
    QByteArray content;
    for (const auto& [key, value] : positions) {
        content =
            iniWithValue(content, u"Position"_s, QString::fromUtf8(key), QString::fromUtf8(value));
    }
    content = iniWithValue(content, u"Options"_s, u"ClipCheck"_s, u"1"_s);
    EXPECT_EQ(content, exampleFile);
}

// Written names and values keep every character but the blanks around them.
TEST(IniWithValue, ReadsBackNamesAndValuesWithUnusualCharacters) {
    // Each text could get lost in its own way: decoders skip a leading U+FEFF, Qt's trimming
    // counts U+3000 and U+00A0 as blanks, U+FFFD also stands for undecodable bytes, and the last
    // one needs a surrogate pair.
    const QString texts[] = {u"\uFEFFa"_s, u"a\uFEFF"_s, u"\u3000a\u3000"_s,
                             u"\u00A0a"_s, u"\uFFFD"_s,  u"\U0001F600"_s};
    for (const QString& text : texts) {
        SCOPED_TRACE(qUtf8Printable(text));
        const QByteArray content = iniWithValue("[Other]\r\na=1\r\n", text, text, text);
        // The same text is section, key and value, so if it cannot be encoded, nothing of the line
        // can be written and the content must come back unchanged.
        if (!systemEncodes(text)) {
            EXPECT_EQ(content, "[Other]\r\na=1\r\n") << "not written where it cannot be";
            continue;
        }
        EXPECT_EQ(iniValue(content, text, text), text);
        // Writing once more must find the line just written; a failed match would add a second
        // section or key.
        EXPECT_EQ(iniWithValue(content, text, text, text), content);
    }
}

TEST(IniWithValue, ReadsBackWhatItWroteIntoBinaryGarbage) {
    // The fixed seed gives the same garbage in each run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    // Left uninitialized because the loop below fills each of the 4194304 bytes before they are
    // used.
    QByteArray garbage(4 << 20, Qt::Uninitialized);
    for (char& byte : garbage) {
        byte = static_cast<char>(random.bounded(256));
    }
    const QByteArray after = iniWithValue(garbage, u"Options"_s, u"ClipCheck"_s, u"0"_s);
    // The section is new, so the write may only append. Stray brackets, line breaks and NUL bytes
    // in the garbage must neither be altered nor hide the new section from the read below.
    EXPECT_TRUE(after.startsWith(garbage));
    EXPECT_EQ(iniValue(after, u"Options"_s, u"ClipCheck"_s), u"0"_s);
}

TEST(IniWithValue, FindsItsKeyBehindMegabytesOfText) {
    QByteArray content = "[Position]\r\nMainTop=1\r\n";
    // 9 + 100000 + 2 + 11 bytes, so the 40 copies put about four million bytes and 40 sections of
    // the same name before the wanted one.
    const QByteArray filler = "[Other]\r\n" + QByteArray(100000, 'x') + "\r\nkey=value\r\n";
    for (int i = 0; i < 40; ++i) {
        content += filler;
    }
    content += "[Options]\r\nClipCheck=1\r\n";
    const QByteArray after = iniWithValue(content, u"Options"_s, u"ClipCheck"_s, u"0"_s);
    // One digit replaces another, so the size must not change. A key that was not found would have
    // been appended and made the content longer.
    EXPECT_EQ(after.size(), content.size());
    EXPECT_EQ(iniValue(after, u"Options"_s, u"ClipCheck"_s), u"0"_s);
    EXPECT_EQ(iniValue(after, u"Position"_s, u"MainTop"_s), u"1"_s);
}

// The file operations on a real directory.
class IniFileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    // Names a file that does not exist yet; a test that needs one calls store() first. Its
    // initializer uses dir, which must stay declared above it.
    const QString path = dir.filePath(u"yurane.ini"_s);

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A failed ASSERT leaves only this helper, not the test that called it. The test is marked as
    // failed but runs on.
    void store(const QByteArray& content) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Empty for a missing file as well as for an empty one, so tests that care about absence ask
    // QFile::exists().
    QByteArray stored() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Lists hidden entries too, so that a temporary file left by a write cannot go unnoticed.
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreatedByReading) {
    EXPECT_EQ(iniRead(path, u"Position"_s, u"MainTop"_s), u""_s);
    // Opening a file for writing would create it, so this fails if reading ever opens it that way.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniFileTest, WriteCreatesTheFileAndReadGetsTheValue) {
    EXPECT_TRUE(iniWrite(path, u"Options"_s, u"ClipCheck"_s, u"0"_s));
    EXPECT_EQ(stored(), "[Options]\r\nClipCheck=0\r\n");
    // Asks in lower case for names written in mixed case, so matching without regard to case is
    // checked through the file functions too.
    EXPECT_EQ(iniRead(path, u"options"_s, u"clipcheck"_s), u"0"_s);
    EXPECT_EQ(entries(), QStringList{u"yurane.ini"_s});
}

TEST_F(IniFileTest, WriteKeepsTheOtherLinesOfTheFile) {
    // The first line ends in a lone LF and the others in CR LF, so a write that made the line ends
    // uniform would show in the comparison.
    store("; kept\n[Position]\r\nMainTop=1\r\nMainLeft=2\r\n[Options]\r\nClipCheck=1\r\n");
    EXPECT_TRUE(iniWrite(path, u"Position"_s, u"MainTop"_s, u"-600"_s));
    EXPECT_EQ(stored(), "; kept\n[Position]\r\nMainTop=-600\r\nMainLeft=2\r\n[Options]\r\n"
                        "ClipCheck=1\r\n");
}

TEST_F(IniFileTest, WriteReplacesTheFileInsteadOfRewritingIt) {
    store(exampleFile);
    // Opened before the write but not read until after it, so the bytes come from the file this
    // handle still refers to and not from an earlier buffer.
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    iniWrite(path, u"Options"_s, u"ClipCheck"_s, u"0"_s);
    // A rewrite in place would show through a handle opened before it.
    EXPECT_EQ(before.readAll(), exampleFile);
    EXPECT_EQ(entries(), QStringList{u"yurane.ini"_s});
}

TEST_F(IniFileTest, WriteIntoAMissingDirectoryFailsSilently) {
    const QString lost = dir.filePath(u"missing/yurane.ini"_s);
    EXPECT_FALSE(iniWrite(lost, u"Options"_s, u"ClipCheck"_s, u"0"_s));
    EXPECT_FALSE(QFile::exists(lost));
    // Neither the missing directory nor a temporary file may appear.
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(IniFileTest, DirectoryInPlaceOfTheFileReadsEmptyAndStays) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"yurane.ini"_s));
    EXPECT_EQ(iniRead(path, u"Options"_s, u"ClipCheck"_s), u""_s);
    // The write has to fail instead of moving the directory aside or putting a file in its place.
    EXPECT_FALSE(iniWrite(path, u"Options"_s, u"ClipCheck"_s, u"0"_s));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(entries(), QStringList{u"yurane.ini"_s});
}

TEST_F(IniFileTest, UnreadableFileReadsEmptyAndIsNotReplaced) {
    store(exampleFile);
    // Calls are counted over the life of the object: the first failing read meets iniRead and the
    // second meets iniWrite.
    test::FaultyFileSystem unreadable(
        {{test::Step::Read, 1, test::Effect::Fail}, {test::Step::Read, 2, test::Effect::Fail}});
    EXPECT_EQ(iniRead(path, u"Options"_s, u"ClipCheck"_s, unreadable), u""_s);
    // Taking an unreadable file for an empty one would replace it with a single key line and lose
    // the rest, so the write must stop at the failed read.
    EXPECT_FALSE(iniWrite(path, u"Options"_s, u"ClipCheck"_s, u"0"_s, unreadable));
    EXPECT_EQ(stored(), exampleFile);
    EXPECT_EQ(entries(), QStringList{u"yurane.ini"_s});
}

// What the file holds afterwards says whether the write succeeded: a value there already is one,
// a value that cannot be one key line is not.
TEST_F(IniFileTest, WriteSaysWhetherTheFileHoldsTheValue) {
    store("[Options]\r\nClipCheck=1\r\n");
    EXPECT_TRUE(iniWrite(path, u"Options"_s, u"ClipCheck"_s, u"1"_s));
    EXPECT_FALSE(iniWrite(path, u"Options"_s, u"ClipCheck"_s, u"a\nb"_s));
    EXPECT_EQ(stored(), "[Options]\r\nClipCheck=1\r\n");
}

} // namespace
