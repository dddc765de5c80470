/*
 * Holds the SQL for reading lists, records and suggestions and for adding records and photos. The
 * lists of distinct states and cities and the suggestions walk an index by recursion, jumping from
 * one value to the next instead of reading every row. Their speed rests on indexes in matching
 * order and collation; without them each jump becomes a search of the table. Begin and Commit
 * enclose the inserts that must stand or fall together.
 */
#pragma once

// The floor's statements: the cheapest way we know to get each result from SQLite.
namespace Sql {

inline constexpr const char* Newest = "SELECT * FROM MstReco WHERE Id = (SELECT MAX(Id) FROM MstReco)";
// An empty table still gives one row, holding NULL, so a row count of 1 does not prove that a
// record exists.
inline constexpr const char* Largest = "SELECT MAX(Id) FROM MstReco";
inline constexpr const char* Record = "SELECT * FROM MstReco WHERE Id = ?";
inline constexpr const char* LatinSalutations = "SELECT InitDesc, InitId FROM MstInit";
// NULL names drop out along with blank ones, since NULL <> '' is not true.
inline constexpr const char* HindiSalutations
    = "SELECT InitDescH, InitId FROM MstInit WHERE LTRIM(RTRIM(InitDescH)) <> ''";
// DISTINCT applies to the pair, so one Descri under two Ids is listed twice.
inline constexpr const char* Categories = "SELECT DISTINCT Descri, Id FROM CateDonetion";
// Goes from the Id to its Descri and then to all rows sharing it, so rows under other Ids count
// too. An unknown Id gives no rows.
inline constexpr const char* SubCategoriesOf = "SELECT DISTINCT Descri2, Id2 FROM CateDonetion"
                                               " WHERE Descri = (SELECT Descri FROM CateDonetion WHERE Id = ?)";
// One index seek per distinct state, over the index in the column's own collation.
inline constexpr const char* States
    = "WITH RECURSIVE s(v) AS ("
      " SELECT (SELECT State FROM MstReco WHERE State IS NOT NULL ORDER BY State LIMIT 1)"
      " UNION ALL"
      " SELECT (SELECT State FROM MstReco WHERE State > s.v ORDER BY State LIMIT 1)"
      " FROM s WHERE s.v IS NOT NULL)"
      " SELECT v, 0 FROM s WHERE LTRIM(RTRIM(v)) <> ''";
// For the cities '', Agra, Agra, Delhi the walk yields '', Agra, Delhi and then NULL, which stops
// it; the outer filter leaves Agra and Delhi. ?1 is used twice but bound once.
inline constexpr const char* CitiesOf
    = "WITH RECURSIVE c(v) AS ("
      " SELECT (SELECT City FROM MstReco WHERE State = ?1 AND City IS NOT NULL"
      " ORDER BY City LIMIT 1)"
      " UNION ALL"
      " SELECT (SELECT City FROM MstReco WHERE State = ?1 AND City > c.v ORDER BY City LIMIT 1)"
      " FROM c WHERE c.v IS NOT NULL)"
      " SELECT v, 0 FROM c WHERE LTRIM(RTRIM(v)) <> ''";
// One seek per distinct value that begins with the pattern's fixed beginning (?1), in any
// letter case, as the Entry window suggests.
inline constexpr const char* CitySuggestions
    = "WITH RECURSIVE c(v) AS ("
      " SELECT (SELECT City FROM MstReco WHERE City COLLATE NOCASE >= ?1"
      " ORDER BY City COLLATE NOCASE, City COLLATE BINARY LIMIT 1)"
      " UNION ALL"
      " SELECT coalesce((SELECT City FROM MstReco WHERE City COLLATE NOCASE = c.v AND City COLLATE BINARY > c.v"
      " ORDER BY City COLLATE NOCASE, City COLLATE BINARY LIMIT 1),"
      " (SELECT City FROM MstReco WHERE City COLLATE NOCASE > c.v ORDER BY City COLLATE NOCASE, City COLLATE BINARY"
      " LIMIT 1))"
      " FROM c WHERE substr(c.v, 1, length(?1)) = ?1 COLLATE NOCASE)"
      " SELECT v FROM (SELECT DISTINCT v COLLATE RTRIM AS v FROM c WHERE lower(v) LIKE lower(?2))"
      " ORDER BY rtrim(v) COLLATE NOCASE, v";
// With ?1 "go" and the states GOA, Goa, Gujarat, the first seek finds GOA. The next looks for
// another spelling of the same letters, Goa, and after that coalesce moves on to Gujarat. That
// fails the prefix test and ends the walk, and LIKE with ?2 "go%" drops it. DISTINCT under RTRIM
// merges values differing only in trailing spaces.
inline constexpr const char* StateSuggestions
    = "WITH RECURSIVE s(v) AS ("
      " SELECT (SELECT State FROM MstReco WHERE State COLLATE NOCASE >= ?1"
      " ORDER BY State COLLATE NOCASE, State COLLATE BINARY LIMIT 1)"
      " UNION ALL"
      " SELECT coalesce((SELECT State FROM MstReco WHERE State COLLATE NOCASE = s.v AND State COLLATE BINARY > s.v"
      " ORDER BY State COLLATE NOCASE, State COLLATE BINARY LIMIT 1),"
      " (SELECT State FROM MstReco WHERE State COLLATE NOCASE > s.v"
      " ORDER BY State COLLATE NOCASE, State COLLATE BINARY LIMIT 1))"
      " FROM s WHERE substr(s.v, 1, length(?1)) = ?1 COLLATE NOCASE)"
      " SELECT v FROM (SELECT DISTINCT v COLLATE RTRIM AS v FROM s WHERE lower(v) LIKE lower(?2))"
      " ORDER BY rtrim(v) COLLATE NOCASE, v";
// The two columns a listing shows, read from the index that holds them in its own order.
inline constexpr const char* RecordsOfState = "SELECT Id, Nm FROM MstReco WHERE State = ? ORDER BY City, Id";
inline constexpr const char* RecordsOfCity = "SELECT Id, Nm FROM MstReco WHERE State = ? AND City = ? ORDER BY Id";
// Takes the write lock at once, so an Id worked out from Largest inside the transaction cannot be
// taken by another connection before the commit.
inline constexpr const char* Begin = "BEGIN IMMEDIATE";
inline constexpr const char* Commit = "COMMIT";
// Values follow this column list: InitId is eighth, after State, not beside Init.
inline constexpr const char* AddFromEntry
    = "INSERT INTO MstReco (Id, Init, Nm, Addres, City, Pin, State, InitId, Std, Phone, Mob,"
      " Dist) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The first twelve values are in the order of AddFromEntry, and four more follow.
inline constexpr const char* AddFromSearch
    = "INSERT INTO MstReco (Id, Init, Nm, Addres, City, Pin, State, InitId, Std, Phone, Mob, Dist, CategoryId1,"
      " CategoryId2, email, webside) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Floor::Value has no blob type, so Pic is bound through handle() and kept by a run without
// values; a std::string would be stored as text.
inline constexpr const char* AddPhoto = "INSERT INTO MstPic (Code, Pic, PicLen) VALUES (?, ?, ?)";

} // namespace Sql
