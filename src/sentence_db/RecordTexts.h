#pragma once
// The sentences of many records by record number, in UTF-8, kept in one
// block: a number list of a thousand numbers reads some 450 KB of records,
// which are then written into one allocation and freed at once instead of a
// thousand.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <span>
#include <utility>

class RecordTexts {
public:
    // Keeps `utf8` as the text of record `nr`; a number already held keeps
    // the text it has. Returns the bytes as kept, to be changed in place
    // before the next insert (nothing when the number was held).
    std::span<char> insert(qint64 nr, QByteArrayView utf8)
    {
        if (m_at.contains(nr))
            return {};
        const qsizetype at = m_utf8.size();
        m_utf8.append(utf8);
        m_at.insert(nr, {at, utf8.size()});
        return {m_utf8.data() + at, size_t(utf8.size())};
    }
    void reserve(qsizetype records) { m_at.reserve(records); }

    bool contains(qint64 nr) const { return m_at.contains(nr); }
    // The text of record `nr`, empty when none is held; valid until the next
    // insert or the end of this object.
    QByteArrayView value(qint64 nr) const
    {
        const auto it = m_at.constFind(nr);
        return it == m_at.cend() ? QByteArrayView() : QByteArrayView(m_utf8).sliced(it->first, it->second);
    }
    qsizetype size() const { return m_at.size(); }
    bool isEmpty() const { return m_at.isEmpty(); }

private:
    QByteArray m_utf8;
    QHash<qint64, std::pair<qsizetype, qsizetype>> m_at;  // where each text starts, and its length
};
