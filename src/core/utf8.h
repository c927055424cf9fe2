// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text read out of the UTF-8 bytes of the program's files.

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

// The text of a field's UTF-8 bytes. A U+FEFF at its start is part of the
// field and is kept: QString::fromUtf8 would drop it, as if it began a file.
inline QString utf8_field_text(QByteArrayView utf8)
{
    if (utf8.size() < 3 || utf8[0] != '\xEF' || utf8[1] != '\xBB' || utf8[2] != '\xBF')
        return QString::fromUtf8(utf8);
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(utf8);
}

// utf8_field_text(utf8).trimmed(), without decoding the white space at
// either end when it is ASCII.
inline QString trimmed_field_text(QByteArrayView utf8)
{
    // The ASCII characters QChar::isSpace() counts.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype from = 0, to = utf8.size();
    while (from < to && space(utf8[from]))
        ++from;
    while (to > from && space(utf8[to - 1]))
        --to;
    // A character at either end that isn't ASCII may be white space too.
    if (from < to && (uchar(utf8[from]) >= 0x80 || uchar(utf8[to - 1]) >= 0x80))
        return utf8_field_text(utf8).trimmed();
    return QString::fromUtf8(utf8.sliced(from, to - from));
}

// Hands `use` the text of a field's UTF-8 bytes as a view that lasts for the
// call: a short ASCII field (most of a row's values: dates, times, words) is
// widened on the stack, anything else decoded as utf8_field_text does.
template <typename Use> decltype(auto) with_field_text(QByteArrayView utf8, Use&& use)
{
    constexpr qsizetype SHORT = 32;
    if (utf8.size() <= SHORT) {
        char16_t wide[SHORT];
        qsizetype n = 0;
        while (n < utf8.size() && uchar(utf8[n]) < 0x80) {
            wide[n] = char16_t(uchar(utf8[n]));
            ++n;
        }
        if (n == utf8.size())
            return use(QStringView(wide, n));
    }
    const QString text = utf8_field_text(utf8);
    return use(QStringView(text));
}

// The texts of one column's values, read row after row, trimmed as
// trimmed_field_text trims them: a value of the same bytes as the one before
// shares its text (most of a log's names, doses and notes repeat). The bytes
// handed to it must stay as they are while it is in use.
class RepeatedFieldText {
public:
    const QString& trimmed(QByteArrayView utf8)
    {
        if (!seen_ || utf8.isNull() != bytes_.isNull() || utf8 != bytes_) {
            text_ = trimmed_field_text(utf8);
            bytes_ = utf8;
            seen_ = true;
        }
        return text_;
    }

private:
    bool seen_ = false;
    QByteArrayView bytes_;
    QString text_;
};
