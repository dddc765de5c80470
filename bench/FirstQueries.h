#pragma once

// The queries as they were first written, whose results the reworked ones must still give.
namespace FirstQueries {

inline constexpr const char* States
    = "SELECT DISTINCT State AS Name, 0 AS Id FROM MstReco WHERE LTRIM(RTRIM(State)) <> ''";
inline constexpr const char* CitiesOf = "SELECT DISTINCT City AS Name, 0 AS Id FROM MstReco"
                                        " WHERE LTRIM(RTRIM(City)) <> '' AND State = ?";
inline constexpr const char* CitySuggestions = "SELECT DISTINCT City FROM MstReco WHERE City LIKE ? ORDER BY City";
inline constexpr const char* StateSuggestions = "SELECT DISTINCT State FROM MstReco WHERE State LIKE ? ORDER BY State";
// The Entry window's suggestions match letters in any case, listed as letters, capitals first.
inline constexpr const char* AnyCaseCitySuggestions
    = "SELECT City FROM (SELECT DISTINCT City FROM MstReco"
      " WHERE lower(City) LIKE lower(?)) ORDER BY rtrim(City) COLLATE NOCASE, City";
inline constexpr const char* AnyCaseStateSuggestions
    = "SELECT State FROM (SELECT DISTINCT State FROM MstReco"
      " WHERE lower(State) LIKE lower(?)) ORDER BY rtrim(State) COLLATE NOCASE, State";
inline constexpr const char* RecordsOfState = "SELECT * FROM MstReco WHERE State = ?";
inline constexpr const char* RecordsOfCity = "SELECT * FROM MstReco WHERE State = ? AND City = ?";

} // namespace FirstQueries
