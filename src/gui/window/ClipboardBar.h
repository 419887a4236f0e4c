#pragma once
#include <QFrame>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;

// The bar above the list that offers links the user copied ("Add 3 copied links?"). It
// only offers: nothing is added until Add is pressed, and Dismiss forgets the offer.
class TClipboardBar : public QFrame
{
    Q_OBJECT
public:
    explicit TClipboardBar(QWidget *parent = nullptr);

    // Offers these links beside those offered already (each once); the bar shows itself.
    void Offer(const QStringList &links);
    const QStringList &Offered() const { return FOffered; }
    // "Add 1 copied link?", "Add 3 copied links?".
    static QString Question(int count);

    // The user took the offer.
    std::function<void(const QStringList &links)> OnAdd;

    QLabel *Text = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *DismissBtn = nullptr;

private:
    void Clear();
    QStringList FOffered;
};
