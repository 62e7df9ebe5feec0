#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

namespace yurane {

// The limit of a replace run from an optional count. Absent (invalid QVariant), not numeric, or 0:
// no limit (-1). Otherwise the value converted to a 32-bit signed integer (round half to even;
// out-of-range values clamp) is the limit; a negative limit means none too.
int32_t replaceLimitFromCount(const QVariant& count);

// Replaces the occurrences of `search` in `text` from left to right, without overlaps; an inserted
// replacement is never searched again. At most `limit` occurrences are replaced (no limit if it is
// negative). For each occurrence within the limit, `eventStep` is called and then `goOn` is
// asked; false stops the run at once, that occurrence not replaced. Returns the number of
// occurrences counted, the stopping one included; `text` holds the result (on a stop, the
// replacements made so far followed by the untouched rest). `text` may be reassigned by the
// hooks: the run works on its own copy and assigns its result at the end. An empty `search`
// returns 0 without calling the hooks.
int32_t replaceText(QString& text, const QString& search, const QString& replacement, int32_t limit,
                    const std::function<void()>& eventStep, const std::function<bool()>& goOn);

} // namespace yurane
