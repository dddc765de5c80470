#pragma once

#include "data/Query.h"

// Every query the windows run. Values typed or picked by the operator are bound, never spliced.
namespace Queries {

Query largestSerialNumber();
Query newestRecord();
Query appendRecord();
Query recordBySerialNumber(qint64 serialNumber);

Query latinSalutations();
Query hindiSalutations();
Query categories();
Query subCategories(const QString& category);
Query states();
Query citiesOfState(const QString& state);
Query recordsOf(const QString& state, const QString& city);

Query photoOf(qint64 serialNumber);
Query appendPhoto();

Query citySuggestions(const QString& beginning);
Query stateSuggestions(const QString& beginning);

// The Find window's queries (data/Find.h runs them). The highest bucket of the word index at or
// below the one given.
Query findBucketAtOrBelow(qint64 bucket);
// The serial numbers of one bucket that have a word from first up to, not including, last.
Query findWordsInBucket(qint64 bucket, const QString& first, const QString& last);
// Whether a record has the serial number.
Query findSerialNumber(qint64 serialNumber);
// The columns a Find line shows, of the records whose serial numbers are in a JSON array, newest first.
Query findLines(const QString& serialNumbersJson);

} // namespace Queries
