#pragma once
// The per-company values dialog of the SEFIP generation: a thin view over
// ValoresEmpresaControle. Enter moves to the next control; "Continuar..." closes only when
// Tipo is filled and every value reads; "Cancelar..." and the close box leave it unconfirmed,
// with the values as typed.
#include "statutory/gerasefip.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

class TfoGeraSefip_RecebeValoresEmpresa : public QDialog {
    Q_OBJECT
public:
    explicit TfoGeraSefip_RecebeValoresEmpresa(QWidget* parent = nullptr);

    // The edits as they stand, and whether "Continuar..." closed the dialog.
    sefip::RespostaValores resposta() const;

    QGroupBox* GroupBox1;
    QLineEdit *ewLicMat, *ewReceita, *ewTipo, *ewRurFis, *ewRurJur, *ewProces, *ewProces1, *ewVara;
    QLineEdit *ewIniPerPle, *ewFimPerPle, *ewCompens, *ewTomadComp, *ewInipercom, *ewFimPerCom;
    QLineEdit *ewAntINSS, *ewAntOutFol, *ewAntINSSRu, *ewAntOutRur, *ewAntReceit;
    QLineEdit *ewParcFgts1, *ewParcFgts2, *ewParcFgtsT, *ewVlrCoop;
    QPushButton* BotaoCalcularFolha;
    QPushButton* Button1;

public slots:
    void BotaoCalcularFolhaClick();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    sefip::TextosValoresEmpresa textos() const;
    sefip::ValoresEmpresaControle m_c;
};

// The open dialog, or nullptr.
extern TfoGeraSefip_RecebeValoresEmpresa* foGeraSefip_RecebeValoresEmpresa;
