#include "RawQueries.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

#ifndef QM_DB_KEY
#error "QM_DB_KEY must be set by the build"
#endif

namespace bench {

RawConnection::RawConnection(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        throw std::runtime_error("raw open failed");
    }
    static const char key[] = QM_DB_KEY;
    if (sqlite3_key(m_db, key, int(std::strlen(key))) != SQLITE_OK)
        throw std::runtime_error("raw key failed");
    // The page cache our wrapper sets (SqlDatabase::applyKeyAndProbe), so
    // both sides decrypt each page once and the ratio measures the wrapper.
    if (sqlite3_exec(m_db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("raw cache size failed");
}

RawConnection::~RawConnection()
{
    for (auto& [sql, prepared] : m_statements)
        sqlite3_finalize(prepared.stmt);
    sqlite3_close(m_db);
}

RawConnection::Prepared& RawConnection::statement(const std::string& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("raw prepare failed: ") + sqlite3_errmsg(m_db));
    return m_statements.emplace(sql, Prepared{stmt, 0}).first->second;
}

std::string RawConnection::query(const std::string& sql, const std::vector<RawValue>& values)
{
    Prepared& prepared = statement(sql);
    sqlite3_stmt* stmt = prepared.stmt;
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = int(i + 1);
        if (const long long* n = std::get_if<long long>(&values[i]))
            sqlite3_bind_int64(stmt, index, *n);
        else {
            const std::string& s = std::get<std::string>(values[i]);
            sqlite3_bind_text(stmt, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
    }
    // Room for a result as large as the last one at once, as our wrapper
    // makes it: a text grown in steps would be copied and, on a large
    // result, faulted in anew by each run, which would measure the allocator.
    std::string out;
    out.reserve(prepared.lastSize);
    const int columns = sqlite3_column_count(stmt);
    int rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!first)
            out += '\n';
        first = false;
        for (int c = 0; c < columns; ++c) {
            if (c)
                out += '\t';
            const unsigned char* text = sqlite3_column_text(stmt, c);
            if (text)
                out.append(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt, c)));
        }
    }
    prepared.lastSize = out.size();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("raw step failed: ") + sqlite3_errmsg(m_db));
    return out;
}

}  // namespace bench
