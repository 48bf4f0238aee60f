#pragma once
// Spells an amount of money in Portuguese words, and shows them in a label when one is set.
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

enum TTipoTexto { ttMaiuscula, ttMinuscula };

class TValorPorExtenso : public QObject {
    Q_OBJECT
public:
    explicit TValorPorExtenso(QObject* owner = nullptr);

    long double Valor() const { return m_valor; }
    // Below 0 raises std::invalid_argument("O valor deve ser maior ou igual a 0,00");
    // 10^12 and above raises std::out_of_range. Nothing changes on an error.
    void SetValor(long double v);
    QString MoedaNoSingular() const { return m_singular; }
    void SetMoedaNoSingular(const QString& s);
    QString MoedaNoPlural() const { return m_plural; }
    void SetMoedaNoPlural(const QString& s);
    TTipoTexto TipoDoTexto() const { return m_tipo; }
    void SetTipoDoTexto(TTipoTexto t);
    // Not owned; cleared when the label is destroyed.
    QLabel* LabelAssociado() const { return m_label.data(); }
    void SetLabelAssociado(QLabel* l);

    // The words of the current properties.
    QString Texto() const { return m_texto; }

    // The words of an amount, without a component; the amounts SetValor refuses raise the
    // same exceptions.
    static QString Extenso(long double valor, const QString& singular, const QString& plural, TTipoTexto tipo);

private:
    void recompute();
    long double m_valor = 0;
    QString m_singular;
    QString m_plural;
    TTipoTexto m_tipo = ttMaiuscula;
    QPointer<QLabel> m_label;
    QString m_texto;
};
