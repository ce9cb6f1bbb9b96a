#pragma once
// The baseline of the benchmark: the statements the sentence database runs,
// prepared once and run straight on the SQLite C API, each result read into
// one line-list text, with no wrapper in between.

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

using RawValue = std::variant<long long, std::string>;

class RawConnection {
public:
    // Opens the existing encrypted file with the program's key.
    explicit RawConnection(const std::string& path);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs a statement with its values bound in order; every row's columns,
    // as text, joined: columns by "\t", rows by "\n". Throws on failure.
    std::string query(const std::string& sql, const std::vector<RawValue>& values);

private:
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        size_t lastSize = 0;  // of the last result, reserved for the next one
    };
    Prepared& statement(const std::string& sql);
    sqlite3* m_db = nullptr;
    std::map<std::string, Prepared> m_statements;
};

}  // namespace bench
