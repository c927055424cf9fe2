// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a report's document to an A4 PDF: images fitted to the page,
// headings kept with what follows them, a footer under every page, and the
// file written in one step.
#include "render/report.h"

#include "core/storage.h"
#include "render/fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

namespace reports {

QString page_footer(const QString& name, int page, int pages)
{
    return QStringLiteral("%1 — diabetes report · page %2 of %3").arg(name).arg(page).arg(pages);
}


void fit_images_to_width(QTextDocument& doc)
{
    const qreal room = doc.textWidth() - 2 * doc.documentMargin();
    for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QTextImageFormat image = f.charFormat().toImageFormat();
            if (!image.isValid() || image.width() <= room)
                continue;
            image.setWidth(room);
            QTextCursor cursor(&doc);
            cursor.setPosition(f.position());
            cursor.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

void print_pdf(QTextDocument& doc, const QString& path, const QString& title,
               const std::function<void(QTextDocument&)>& lay_out,
               const std::function<QString(int, int)>& footer)
{
    // The PDF is made in memory and then written in one step, so a file that
    // can't be written is reported and never left half-done.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(14, 14, 14, 14), QPageLayout::Millimeter);
        writer.setResolution(96);
        writer.setTitle(title);
        // A footer has a band of its own under the text of every page.
        const qreal band = footer ? FOOTER_BAND : 0;
        doc.setPageSize(QSizeF(writer.width(), writer.height() - band));
        if (lay_out)
            lay_out(doc);
        if (!footer) {
            doc.print(&writer);
        } else {
            // Page by page, as QTextDocument::print does, with the footer
            // written under each.
            QPainter painter(&writer);
            const QSizeF body = doc.pageSize();
            const int pages = doc.pageCount();
            for (int i = 0; i < pages; ++i) {
                if (i > 0)
                    writer.newPage();
                painter.save();
                painter.translate(0, -i * body.height());
                const QRectF view(0, i * body.height(), body.width(), body.height());
                painter.setClipRect(view);
                QAbstractTextDocumentLayout::PaintContext ctx;
                ctx.clip = view;
                ctx.palette.setColor(QPalette::Text, Qt::black);
                doc.documentLayout()->draw(&painter, ctx);
                painter.restore();
                painter.setFont(fonts::chart(8));
                painter.setPen(QColor(0x5d, 0x74, 0x88));
                painter.drawText(QRectF(doc.documentMargin(), body.height(), body.width() - 2 * doc.documentMargin(), band),
                                 Qt::AlignRight | Qt::AlignVCenter, footer(i + 1, pages));
            }
        }
    }
    pdf.close();
    if (pdf.data().isEmpty())
        throw storage::StorageError(path + ": the document could not be laid out.");
    storage::_atomic_write_bytes(path, pdf.data());
}

namespace {

bool is_image_block(const QTextBlock& b)
{
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            return true;
    return false;
}

int page_of(const QTextDocument& doc, qreal y)
{
    return int(y / doc.pageSize().height());
}

} // namespace

void keep_headings_with_next(QTextDocument& doc)
{
    if (doc.pageSize().height() <= 0)
        return;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() == 0 || b.text().trimmed().isEmpty())
            continue;
        // What the heading keeps with: the block after it, and when that and
        // at most two more are lines leading into a chart (the curve's nadir,
        // time-in-range and dose lines), the chart too.
        QTextBlock last = b.next();
        if (!last.isValid())
            continue;
        QTextBlock lead = last;
        for (int lines = 0; lines < 3 && lead.isValid() && !is_image_block(lead); ++lines)
            lead = lead.next();
        if (lead.isValid() && is_image_block(lead))
            last = lead;
        const QRectF head = layout->blockBoundingRect(b);
        const QRectF tail = layout->blockBoundingRect(last);
        const int first_page = page_of(doc, head.top());
        // A line that reaches into the page's bottom margin is printed on
        // the next page.
        if (page_of(doc, tail.bottom() + doc.documentMargin()) == first_page)
            continue;
        // Only when the whole group fits on a page of its own: a group
        // taller than a page would leave a blank page behind.
        if (tail.bottom() - head.top() > doc.pageSize().height())
            continue;
        QTextBlockFormat format = b.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).setBlockFormat(format);
        // Laid out afresh from here on: the layout's own update after a
        // change of format can leave the blocks after a moved picture with no
        // height, and they would be lost from the printed pages.
        doc.markContentsDirty(b.position(), doc.characterCount() - b.position());
    }
}


void images_on_own_lines(QTextDocument& doc)
{
    QList<int> starts;
    for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat() && f.position() > b.position())
                starts.prepend(f.position());
        }
    }
    for (int at : starts) {
        QTextCursor cursor(&doc);
        cursor.setPosition(at);
        cursor.insertBlock(QTextBlockFormat());
    }
}

} // namespace reports
