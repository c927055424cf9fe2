// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The friendly input boxes: EasySpin for every number, EasyTime for every
// clock time.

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
