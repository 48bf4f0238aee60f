#pragma once
// The forms of the master-table listings: one frame form per listing, made from its
// description (listagens.h), with the order list and range edits the listing shows.
#include "formrelatorio.h"
#include "listagens.h"

#include <QList>
#include <functional>

class QComboBox;
class QLineEdit;

class TfoListagemCadastro : public TFormRelatorio {
    Q_OBJECT
public:
    explicit TfoListagemCadastro(const listagem::Descricao& d, QWidget* parent = nullptr);

    QComboBox* cbxOrdem = nullptr;       // null without an order list
    QList<QLineEdit*> edits;             // Edit1.. as the description lists them
    const listagem::Descricao& descricao() const { return m_d; }

    void BotaoImprimirClick() override;

private:
    const listagem::Descricao& m_d;
};

// Shows the error of a failed print in the standard error box (the form stays open).
void MostraErroImpressao(const std::exception& e);
// The print button of a listing or document form: runs the print, closes the form once the
// output was handed over, and shows an error in the error box with the form left open.
void ImprimeEFecha(QWidget* form, const std::function<bool()>& imprime);

// Registers the forms of the seventeen listings with the menu.
void RegistraListagensCadastro();
