#pragma once
// Inside the data store only: helpers its pieces share. Callers include
// core/storage.h.

#include <QString>
#include <QStringView>

namespace storage::detail {

// Appends one field in the program's dialect: quoted only when it must be.
void append_field(QString& out, QStringView f);

} // namespace storage::detail
