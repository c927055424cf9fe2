// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text read out of the UTF-8 bytes of the program's files.

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// The text of a field's UTF-8 bytes. A U+FEFF at its start is part of the
// field and is kept: QString::fromUtf8 would drop it, as if it began a file.
inline QString utf8_field_text(QByteArrayView utf8)
{
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(utf8);
}
