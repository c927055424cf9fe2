#pragma once
// The Emergency card: hypo rescue steps, the high-sugar and ketones warning,
// and the vet's details with the phone number in large type. A new dialog is
// made for every press of the header button, so it shows the profile as
// saved at that moment.

#include <QDialog>
#include <QStringList>

class QLabel;
class QVBoxLayout;

namespace emergency {

extern const QStringList HYPO_STEPS;
extern const QString HYPO_SIGNS;
extern const QString DKA_SIGNS;
// The card's two banners; the sitter sheet heads the same steps and signs
// with the same words.
extern const QString HYPO_TITLE;
extern const QString DKA_TITLE;

// The rescue steps as a rich-text ordered list.
QString steps_html();

// The height the card opens at: all it wants, within the room the screen
// leaves (less its title bar), never below its minimum.
int open_height(int wanted, int available, int minimum);

} // namespace emergency

class EmergencyDialog : public QDialog {
    Q_OBJECT
public:
    explicit EmergencyDialog(QWidget* parent = nullptr);

private:
    void _build();
    QLabel* _banner(const QString& text, const QString& colour);
    QVBoxLayout* _card(QVBoxLayout* column, const QString& heading = QString());
    void _vet_card(QVBoxLayout* column);
    // The vet's name and number under the scrolling steps, always in view.
    QWidget* _vet_strip();
};
