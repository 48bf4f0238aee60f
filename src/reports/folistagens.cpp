/*
 * Turns each listing description into a dialog and registers a factory for it under the
 * description's class name. On print, the form gathers its widgets' texts into listagem::Opcoes
 * and runs listagem::Imprime inside ImprimeEFecha, where the result decides whether the form
 * closes and an exception becomes an error box. Each form keeps a reference to its description,
 * which therefore has to outlive it.
 */
#include "folistagens.h"

#include "entrada.h"

#include "data/db.h"
#include "platform/messages.h"
#include "shell/comandos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

OpcoesFormRelatorio opcoesDe(const listagem::Descricao& d)
{
    OpcoesFormRelatorio o;
    o.nome = d.nomeForm;
    o.tituloPainel = QString(14, QLatin1Char(' ')) + d.tituloPainel;
    o.ajudaAbre = d.ajuda;
    return o;
}

} // namespace

void MostraErroImpressao(const std::exception& e)
{
    QString texto;
    // A pointer dynamic_cast gives null on a mismatch, so the chain falls through to what() only
    // when none of the three types with their own text fits.
    if (const auto* x = dynamic_cast<const plat::DbError*>(&e)) texto = x->text();
    else if (const auto* x = dynamic_cast<const ErroEntrada*>(&e)) texto = x->texto();
    else if (const auto* x = dynamic_cast<const listagem::ErroInteiro*>(&e)) texto = x->texto();
    else texto = QString::fromStdString(e.what());
    plat::showError(texto);
}

void ImprimeEFecha(QWidget* form, const std::function<bool()>& imprime)
{
    try {
        // A false result leaves the form open without a message from here.
        if (imprime()) form->close();
    } catch (const std::exception& e) {
        MostraErroImpressao(e);
    }
}

TfoListagemCadastro::TfoListagemCadastro(const listagem::Descricao& d, QWidget* parent)
    : TFormRelatorio(opcoesDe(d), parent), m_d(d)
{
    auto* f = new QFormLayout(Conteudo);
    f->setContentsMargins(16, 12, 16, 12);
    if (!d.ordens.empty()) {
        cbxOrdem = new QComboBox(Conteudo);
        cbxOrdem->setObjectName(QStringLiteral("cbxOrdem"));
        for (const listagem::Ordem& o : d.ordens) cbxOrdem->addItem(o.item);
        cbxOrdem->setCurrentIndex(0);
        f->addRow(new QLabel(QStringLiteral("Ordem"), Conteudo), cbxOrdem);
    }
    for (const listagem::EditFaixa& e : d.edits) {
        auto* ed = new QLineEdit(e.inicial, Conteudo);
        ed->setObjectName(e.nome);
        f->addRow(new QLabel(e.rotulo, Conteudo), ed);
        edits << ed;
    }
    // With neither orders nor edits the layout has no rows, so a minimum height keeps the content
    // area from collapsing.
    if (d.ordens.empty() && d.edits.empty()) Conteudo->setMinimumHeight(24);
    Conteudo->setMinimumWidth(380);
    FormCreate();
}

void TfoListagemCadastro::BotaoImprimirClick()
{
    listagem::Opcoes o;
    if (cbxOrdem) o.ordem = cbxOrdem->currentText();
    // Texts go in the order of the description's edits, untrimmed.
    for (QLineEdit* e : edits) o.edits << e->text();
    ImprimeEFecha(this, [&] { return listagem::Imprime(m_d, o); });
}

void RegistraListagensCadastro()
{
    for (const listagem::Descricao& d : listagem::descricoes()) {
        // The factory may run after this loop has ended, so it captures the element's address; the
        // descriptions must stay alive and unmoved.
        const listagem::Descricao* p = &d;
        RegistraForm(d.classe, [p] { return new TfoListagemCadastro(*p); });
    }
}
