#pragma once
// The twin forms of the vacation ("Calculo das Férias e Médias") and 13th-salary ("Calculo 13
// e Medias") calculations, thin views over CalculoFerias and CalculoDecimo. Both keep the two
// code edits with the form's placement and show the branch's special values when shown; the
// vacation form has the log `Memo1`. A refused months edit takes the focus.
#include "formcalculo.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
namespace plat { class FormStorage; class IniStorage; }
namespace medias { enum class FimMedias; }

// What the two forms share.
// The range edits and the branch group are the shared pieces of formcalculo.h, kept under
// their component names.
class TfoCalcMediasBase : public QWidget, public FaixaFuncionarios, public VariaveisEspeciais {
    Q_OBJECT
public:
    QLineEdit* ewMes9;
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIniFile;

public slots:
    void BotaoPesquisaCodFuncClick();
    void JvXPButton1Click();

protected:
    TfoCalcMediasBase(const char* nome, const QString& titulo, QWidget* parent);
    // FormCreate's placement, once the buttons are in place.
    void restaura();
    void showEvent(QShowEvent* e) override;
    // The run: errors reach the standard error box; a refused months edit takes the focus.
    template <typename F> void executa(F calculo);
    QVBoxLayout* coluna;
    QHBoxLayout* botoes;

private:
    bool m_mostrado = false;
};

class TfoCalcFeriasMedias : public TfoCalcMediasBase {
    Q_OBJECT
public:
    explicit TfoCalcFeriasMedias(QWidget* parent = nullptr);
    ~TfoCalcFeriasMedias() override;
    QPushButton* Button1;
    QPushButton* Button2;
    QPlainTextEdit* Memo1;

public slots:
    void Button1Click();
    void Button2Click();

private:
    class Interacao;
};

class TfoCalc13Medias : public TfoCalcMediasBase {
    Q_OBJECT
public:
    explicit TfoCalc13Medias(QWidget* parent = nullptr);
    ~TfoCalc13Medias() override;
    QPushButton* BotaoCalcular13;
    QPushButton* Fechar;

public slots:
    void BotaoCalcular13Click();
    void FecharClick();
};

extern QPointer<TfoCalcFeriasMedias> foCalcFeriasMedias;
extern QPointer<TfoCalc13Medias> foCalc13Medias;
