/*
 * Times the conversion of Kruti Dev names and addresses to Unicode against plain copies of the
 * same texts. The texts are gathered once at set-up and shared by the timed pair and the check, so
 * reading the directory costs neither side.
 */
#include "HindiConversion.h"

#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

#include <benchmark/benchmark.h>

#include <memory>

Action hindiToUnicode(World& w)
{
    // Read once, untimed, a slice at a time; which records are Kruti Dev is the program's decision.
    auto texts = std::make_shared<std::vector<QString>>();
    auto& slice = w.floor->prepare("SELECT Init, Nm, Addres, City, Dist, State FROM MstReco WHERE Id BETWEEN ? AND ?");
    // BETWEEN takes both ends, so the slices run 1 to 10000, then 10001 to 20000; the last may
    // reach past the final Id.
    for (qint64 first = 1; first <= w.records; first += 10000) {
        for (const QStringList& r : slice.texts({first, first + 9999})) {
            if (hindi::recordScript({r[0], r[1], r[2], r[3], r[4], r[5]}) == hindi::Script::KrutiDev) {
                texts->push_back(r[1]);
                texts->push_back(r[2]);
            }
        }
    }
    Action a;
    a.ours = [texts](int) {
        qsizetype length = 0;
        for (const QString& text : *texts)
            length += hindi::toUnicode(text).text.size();
        benchmark::DoNotOptimize(length);
    };
    a.floor = [texts](int) {
        qsizetype length = 0;
        // Copying the QString itself would only share its characters; building a new one from the
        // pointer and size copies them.
        for (const QString& text : *texts)
            length += QString(text.constData(), text.size()).size();
        benchmark::DoNotOptimize(length);
    };
    a.check = [texts]() -> QString {
        if (texts->empty())
            return QStringLiteral("the directory has no Kruti Dev record");
        for (const QString& text : *texts) {
            const hindi::Converted converted = hindi::toUnicode(text);
            if (!converted.problems.isEmpty())
                return QStringLiteral("%1: %2").arg(text, hindi::describe(converted.problems.first(), text));
        }
        return {};
    };
    return a;
}
