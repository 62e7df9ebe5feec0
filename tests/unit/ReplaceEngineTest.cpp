/*
 * Checks a text replacement engine against a plain transcription of its rule, on fixed examples
 * and then on random texts with the work split into tiny parts, together with the helpers around
 * it. A run reports the text, the count and a log of hook calls, and the comparisons with the rule
 * cover all three. The hooks run once per pass, before that pass's replacement takes effect, so a
 * stop leaves the current occurrence as it was. The throttle tests replace the clock by a
 * variable, so time moves only where a test moves it.
 */
#include "core/ReplaceEngine.h"
#include "core/EventThrottle.h"
#include "core/PageAdvice.h"
#include "support/ReplaceByRule.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;
using yurane::defaultWorkSharing;
using yurane::EventThrottle;
using yurane::replaceLimitFromCount;
using yurane::replaceText;
using yurane::setPageAdvice;
using yurane::WorkSharing;
using yurane::test::Outcome;
using yurane::test::replaceByRule;
using yurane::test::run;

// Kept outside the namespaces because the test library finds it by argument-dependent lookup, in
// the namespace of QString. It is called only from templates, hence the attribute against an
// unused-function warning.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << qUtf8Printable(text) << '"';
}

namespace {

using EventStep = std::function<void()>;
using GoOn = std::function<bool()>;
using Engine = int32_t (*)(QString&, const QString&, const QString&, int32_t, const EventStep&,
                           const GoOn&);

// The engine as the program runs it, its threads shared as they are there.
int32_t engineUnderTest(QString& text, const QString& search, const QString& replacement,
                        int32_t limit, const EventStep& eventStep, const GoOn& goOn) {
    return replaceText(text, search, replacement, limit, eventStep, goOn);
}

QString passes(int count) {
    // The log of hook calls a run must produce: one pair per pass, so 3 passes give "egegeg" and
    // none give an empty string.
    return QStringLiteral("eg").repeated(count);
}

struct Example {
    QString text, search, replacement;
    int32_t limit;
    QString expectedText;
    int32_t expectedCount;
};

// Matches are taken from left to right without overlap, and inserted text is not searched again:
// "aaaa" holds "aa" twice, and replacing "a" by "aa" in "aaa" ends after 3. A negative limit means
// no limit. Comparison is by UTF-16 unit, so case and character width matter, and half of a
// surrogate pair can match.
const Example examples[] = {
    {u"abcabc"_s, u"bc"_s, u"X"_s, -1, u"aXaX"_s, 2},
    {u"aaa"_s, u"a"_s, u"aa"_s, -1, u"aaaaaa"_s, 3},
    {u"aaaa"_s, u"aa"_s, u"b"_s, -1, u"bb"_s, 2},
    {u"abcabc"_s, u"bc"_s, u"X"_s, 1, u"aXabc"_s, 1},
    {u"abcabc"_s, u"bc"_s, u"X"_s, -5, u"aXaX"_s, 2},
    {u""_s, u"a"_s, u"b"_s, -1, u""_s, 0},
    {u"abc"_s, u"x"_s, u"y"_s, -1, u"abc"_s, 0},
    {u"bcabc"_s, u"bc"_s, u"X"_s, -1, u"XaX"_s, 2},
    {u"abc"_s, u"abc"_s, u"xyz"_s, -1, u"xyz"_s, 1},
    {u"aaa"_s, u"a"_s, u""_s, -1, u""_s, 3},
    {u"ABCabc"_s, u"abc"_s, u"x"_s, -1, u"ABCx"_s, 1},
    {u"ｸﾘｯﾌﾟ"_s, u"クリップ"_s, u"x"_s, -1, u"ｸﾘｯﾌﾟ"_s, 0},
    {u"a\U0001F600"_s, QChar(0xDE00), u"x"_s, -1, u"a"_s + QChar(0xD83D) + u"x"_s, 1},
};

class ReplaceExampleTest : public ::testing::TestWithParam<Engine> {};

// Checks the transcription as much as the engine: the differential test relies on it.
TEST_P(ReplaceExampleTest, GivesTheTextAndCountOfTheRule) {
    for (const Example& example : examples) {
        SCOPED_TRACE(qUtf8Printable(example.text + u" / "_s + example.search));
        const Outcome expected{example.expectedText, example.expectedCount,
                               passes(example.expectedCount)};
        EXPECT_EQ(run(GetParam(), example.text, example.search, example.replacement, example.limit),
                  expected);
    }
}

INSTANTIATE_TEST_SUITE_P(RuleAndEngine, ReplaceExampleTest,
                         ::testing::Values(&replaceByRule, &engineUnderTest));

// A random text over the first `alphabet` units of a small set.
QString randomText(std::mt19937& random, int alphabet, int minLength, int maxLength) {
    // Surrogate halves alone and in pairs: they are plain code units to the rule.
    static const char16_t units[] = {u'a', 0xD83D, 0xDE00, u'b', u'c', u'd', u'e', u'f'};
    std::uniform_int_distribution<int> length(minLength, maxLength);
    // Both bounds are inclusive, so alphabet must lie between 1 and 8. With 4, both surrogate
    // halves are in use beside 'a' and 'b'.
    std::uniform_int_distribution<int> unit(0, alphabet - 1);
    QString text;
    for (int i = length(random); i > 0; --i)
        text += QChar(units[unit(random)]);
    return text;
}

template <typename T, size_t N> T pick(std::mt19937& random, const T (&values)[N]) {
    // A value listed twice in the array is drawn twice as often, which serves as a weight for -1
    // and 0 below.
    return values[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

// The run on the calling thread alone, and shared among threads in parts this small: rounds of a
// few parts, occurrences across the parts' ends, rounds without any, stops and limits inside a
// round.
struct Sharing {
    const char* name;
    WorkSharing sharing;
};

// Random searches have up to 4 units. With parts of 2 units, a match of 4 that starts at an odd
// offset reaches into three parts; with parts of 4 or 7 it can still cross one boundary.
const Sharing sharings[] = {{"alone", {1, 0}},
                            {"threeParts4Units", {3, 4}},
                            {"fourParts7Units", {4, 7}},
                            {"twoWorkersThreeParts2UnitsEach", {2, 2, 3}}};

class SharedReplaceTest : public ::testing::TestWithParam<Sharing> {};

TEST_P(SharedReplaceTest, MatchesTheRuleOnRandomTexts) {
    const auto engine = [sharing = GetParam().sharing](QString& text, const QString& search,
                                                       const QString& replacement, int32_t limit,
                                                       const auto& eventStep, const auto& goOn) {
        return replaceText(text, search, replacement, limit, eventStep, goOn, sharing);
    };
    std::mt19937 random(20240601);
    const int32_t limits[] = {-1, -1, -7, 0, 1, 2, 3, 9};
    const int stops[] = {0, 0, 1, 2, 3, 8, 21};
    for (int i = 0; i < 20000; ++i) {
        // Short texts with many overlaps, and long ones where occurrences are sparse.
        const bool isShort = i % 2 == 0;
        const int alphabet = isShort ? 4 : 8;
        const QString text = randomText(random, alphabet, 0, isShort ? 12 : 300);
        const QString search = randomText(random, alphabet, 1, isShort ? 3 : 4);
        const QString replacement = randomText(random, alphabet, 0, 4);
        const int32_t limit = pick(random, limits);
        const int stopAt = pick(random, stops);
        SCOPED_TRACE(::testing::Message()
                     << "case " << i << " limit " << limit << " stop " << stopAt);
        // An assertion ends the loop at the first difference instead of reporting thousands.
        ASSERT_EQ(run(engine, text, search, replacement, limit, stopAt),
                  run(&replaceByRule, text, search, replacement, limit, stopAt));
    }
}

INSTANTIATE_TEST_SUITE_P(Sharings, SharedReplaceTest, ::testing::ValuesIn(sharings),
                         [](const auto& info) { return std::string(info.param.name); });

// A text long enough to be shared as the program shares it, each part's result written where the
// counts before it say: occurrences at the parts' ends, a replacement longer and one shorter.
TEST(ReplaceTextTest, SharesALongTextAsTheProgramDoes) {
    std::mt19937 random(7);
    QStringList pieces;
    const WorkSharing sharing = defaultWorkSharing();
    // Goes on until the pieces fill two and a half times the parts of one worker. The 3 is the
    // length of the separator "abc", and a piece of length 0 puts two separators side by side.
    // Pieces hold only 'x', so there is one occurrence fewer than pieces.
    for (qsizetype units = 0; units < 5 * sharing.partUnits * sharing.partsPerWorker / 2;) {
        pieces += QString(std::uniform_int_distribution<int>(0, 40)(random), u'x');
        units += pieces.back().size() + 3;
    }
    const QString text = pieces.join(u"abc"_s);
    for (const QString& replacement : {u"XY"_s, u"<ABC>"_s}) {
        const Outcome outcome = run(engineUnderTest, text, u"abc"_s, replacement);
        EXPECT_EQ(outcome.count, pieces.size() - 1);
        // A plain truth test, since EXPECT_EQ would print both long texts on failure.
        EXPECT_TRUE(outcome.text == pieces.join(replacement)) << replacement.toStdString();
    }
}

// Long enough that the engine's counters of sixteen bits each would wrap.
TEST(ReplaceTextTest, CountsEveryOccurrenceOfALongDenseText) {
    // The last "a" begins a match that the end of the text cuts short, so it must stay and not be
    // counted.
    const QString text = u"ab"_s.repeated(300'000) + u"a"_s;
    const Outcome outcome = run(engineUnderTest, text, u"ab"_s, u"c"_s);
    EXPECT_EQ(outcome.count, 300'000);
    EXPECT_EQ(outcome.text, u"c"_s.repeated(300'000) + u"a"_s);
}

// The stopped pass is counted and logged though it replaces nothing: for k = 2 the text is
// "<A>1a2a3a", with count 2 and log "egeg". After a stop, the count is therefore one more than the
// replacements made.
TEST(ReplaceTextTest, StopInPassKKeepsTheKMinus1ReplacementsBeforeIt) {
    const QString expected[] = {u"a1a2a3a"_s, u"<A>1a2a3a"_s, u"<A>1<A>2a3a"_s, u"<A>1<A>2<A>3a"_s};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(run(engineUnderTest, u"a1a2a3a"_s, u"a"_s, u"<A>"_s, -1, k),
                  (Outcome{expected[k - 1], k, passes(k)}));
    }
}

// The result's buffer is advised before it is written: at the result's size from a count
// (longer replacement), or at the input's (shorter one; cut down after, which may move it).
TEST(ReplaceTextTest, AdvisesTheResultBufferBeforeWritingIt) {
    static std::vector<std::pair<const char*, qsizetype>> advised;
    setPageAdvice([](void* start, qsizetype bytes) {
        advised.emplace_back(static_cast<const char*>(start), bytes);
    });
    const QString input = u"ab-"_s.repeated(1000);
    for (const QString& replacement : {u"xyz"_s, u"x"_s}) {
        SCOPED_TRACE(replacement.toStdString());
        advised.clear();
        QString text = input;
        EXPECT_EQ(replaceText(
                      text, u"ab"_s, replacement, -1, [] {}, [] { return true; }),
                  1000);
        EXPECT_EQ(text, (replacement + u"-"_s).repeated(1000));
        ASSERT_EQ(advised.size(), 1u);
        // The input has 3000 units. With "xyz" the result has 4000, so 8000 bytes are advised;
        // with "x" the result has only 2000, but the advice covers the input's 3000 units, 6000
        // bytes.
        const qsizetype bufferUnits = std::max(text.size(), input.size());
        EXPECT_EQ(advised[0].second, bufferUnits * qsizetype(sizeof(QChar)));
        if (text.size() > input.size()) {
            EXPECT_EQ(advised[0].first, reinterpret_cast<const char*>(text.constData()));
        }
    }
    // The hook outlives this test unless it is reset, and would go on adding to the list during
    // later ones.
    setPageAdvice(nullptr);
}

TEST(ReplaceTextTest, EmptySearchReplacesNothingAndCallsNoHook) {
    EXPECT_EQ(run(engineUnderTest, u"abc"_s, u""_s, u"x"_s), (Outcome{u"abc"_s, 0, u""_s}));
}

// The outer run must not depend on the caller's variables while hooks run: the first event step
// changes all three and starts a nested replacement on the same text. The outer run writes its
// result last, so the nested result of 100 "c" is overwritten and the 3 matches of the first text
// are what counts.
TEST(ReplaceTextTest, EndsSoundlyWhenTheHooksReassignTheCallersStrings) {
    QString text = u"a-a-a"_s;
    QString search = u"a"_s;
    QString replacement = u"bb"_s;
    int32_t innerCount = -1;
    bool firstPass = true;
    const int32_t count = replaceText(
        text, search, replacement, -1,
        [&] {
            if (!std::exchange(firstPass, false))
                return;
            // A second run over the same variable, as an overlapping replace command does.
            text = QStringLiteral("a").repeated(100);
            search = u"-"_s;
            replacement.clear();
            innerCount = replaceText(
                text, u"a"_s, u"c"_s, -1, [] {}, [] { return true; });
        },
        [] { return true; });
    EXPECT_EQ(innerCount, 100);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(text, u"bb-bb-bb"_s);
}

struct CountCase {
    QVariant count;
    int32_t limit;
};

// Halves round to even: 2.5 gives 2 and 3.5 gives 4. A count that is missing, not a number or
// rounds to 0 becomes -1, no limit, so 0.4 replaces everything rather than nothing. Values beyond
// 32 bits stop at the nearest end: 2^40 gives the largest.
TEST(ReplaceLimitFromCountTest, ConvertsTheOptionalCount) {
    constexpr int32_t largest = std::numeric_limits<int32_t>::max();
    constexpr int32_t smallest = std::numeric_limits<int32_t>::min();
    const CountCase cases[] = {
        {QVariant(), -1},
        {u"abc"_s, -1},
        {u""_s, -1},
        {u"nan"_s, -1},
        {0, -1},
        {0.4, -1},
        {1, 1},
        {-5, -5},
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {2.6, 3},
        {u"3"_s, 3},
        {u" 7 "_s, 7},
        {qint64(1) << 40, largest},
        {-1e300, smallest},
        {u"inf"_s, largest},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(qUtf8Printable(c.count.toString()));
        EXPECT_EQ(replaceLimitFromCount(c.count), c.limit);
    }
}

class EventThrottleTest : public ::testing::Test {
protected:
    void call(int times) {
        for (int i = 0; i < times; ++i)
            throttle();
    }

    static constexpr int readInterval = EventThrottle::callsPerClockRead;
    EventThrottle::Clock::time_point now{};
    int clockReads = 0;
    int processed = 0;
    std::function<void()> processEvents = [this] { ++processed; };
    // Declared last because members are initialised in declaration order, and a clock read during
    // construction would use the ones above. The first lambda looks up processEvents at each call,
    // so a test can swap it later.
    EventThrottle throttle{[this] { processEvents(); }, 10ms,
                           [this] {
                               ++clockReads;
                               return now;
                           }};
};

TEST_F(EventThrottleTest, ReadsTheClockOnlyOnceEveryFewHundredCalls) {
    const int readsAtStart = clockReads;
    call(readInterval - 1);
    EXPECT_EQ(clockReads, readsAtStart);
    call(1);
    EXPECT_EQ(clockReads, readsAtStart + 1);
    call(10 * readInterval);
    EXPECT_EQ(clockReads, readsAtStart + 11);
}

// The clock is looked at only on every readInterval-th call, so an elapsed interval is noticed
// late: once 10 ms have passed, readInterval - 1 calls still process nothing and the next one
// does. Exactly 10 ms is enough.
TEST_F(EventThrottleTest, ProcessesOnceEachTimeTheIntervalHasPassed) {
    now += 9ms;
    call(100 * readInterval);
    EXPECT_EQ(processed, 0);
    now += 1ms;
    call(readInterval - 1);
    EXPECT_EQ(processed, 0);
    call(1);
    EXPECT_EQ(processed, 1);
    call(100 * readInterval);
    EXPECT_EQ(processed, 1);
    now += 10ms;
    call(readInterval);
    EXPECT_EQ(processed, 2);
}

// Processing moves the clock from 10 to 1010 ms. At 1019 ms nothing runs, as only 9 ms have passed
// since it ended; counted from its start, the interval would long be over. At 1020 ms it runs
// again.
TEST_F(EventThrottleTest, CountsTheIntervalFromTheEndOfProcessing) {
    processEvents = [this] {
        ++processed;
        now += 1s; // a modal dialog run from the event loop
    };
    now += 10ms;
    call(readInterval);
    ASSERT_EQ(processed, 1);
    now += 9ms;
    call(readInterval);
    EXPECT_EQ(processed, 1);
    now += 1ms;
    call(readInterval);
    EXPECT_EQ(processed, 2);
}

} // namespace
