// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The friendly input boxes: EasySpin for every number, EasyTime for every
// clock time.

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTime>

class EasySpin : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit EasySpin(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// A dose box: the dose as the one dose formatter writes it, with no
// trailing zero ("4", "4.5"), so a dose is never shown as "4.0".
class DoseSpin : public EasySpin {
    Q_OBJECT
public:
    explicit DoseSpin(QWidget* parent = nullptr);

protected:
    QString textFromValue(double value) const override;
};

class EasyTime : public QLineEdit {
    Q_OBJECT
public:
    explicit EasyTime(QWidget* parent = nullptr);
    explicit EasyTime(const QString& text, QWidget* parent = nullptr);

    void setDisplayFormat(const QString& format);  // accepted and ignored: always HH:mm
    void setTime(const QTime& t);                   // an invalid time leaves the text alone
    QTime time() const;                             // always valid; unreadable text is 00:00

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void _normalise();
};

// Every date box: shows "d MMM yyyy" with English month names and a
// calendar pop-up (weeks from Monday), built the first time it is opened.
// A date is typed whole, as shown ("14 Mar 2017") or as 14/03/2017, and read
// when the box is left or Return is pressed; Tab leaves the box. Text that
// can't be read stays in view, marked, until it is put right, and check()
// says so before anything is saved from it.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(const QDate& date, QWidget* parent = nullptr);

    // An empty box is allowed (and shown blank) where a date may be unknown.
    void set_blank_allowed(bool allowed);
    bool is_blank() const;
    void set_blank();
    // The month the calendar opens on while the box is blank.
    void set_blank_page(const QDate& month);

    // True when the text in the box reads as a date (or is the allowed blank).
    bool readable() const;
    // readable(), or else a warning naming what was typed and false.
    bool check(QWidget* parent) const;
    // The calendar pop-up has been built.
    bool calendar_built() const { return calendar_built_; }

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void _build_calendar();
    void _turn_blank_calendar();
    // Reads the typed text into the date, when it can be read.
    void _commit();
    void _mark();
    bool _blank_text(const QString& text) const;

    bool calendar_built_ = false;
    bool blank_allowed_ = false;
    QDate blank_page_;
};

// DateBox::check for a date box (true for any other date edit).
bool date_readable(const QDateEdit* box, QWidget* parent);

// The unreadable-date warning's text for what was typed.
QString unreadable_date_text(const QString& typed);
