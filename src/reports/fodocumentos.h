#pragma once
// The forms of the ten labour documents and of the employee register sheet: one frame form
// each, built from its inputs; the print reads the inputs into the document's options
// (documentos.h) and closes the form once the output was handed over.
#include "formrelatorio.h"

#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;

class TfoDocumento : public TFormRelatorio {
    Q_OBJECT
public:
    using Impressao = std::function<bool(TfoDocumento&)>;
    TfoDocumento(const OpcoesFormRelatorio& o, QWidget* parent = nullptr);

    // Inputs, named as the form's components; `layout` is where they go.
    QLineEdit* Texto(const QString& rotulo, const QString& nome, QFormLayout* layout = nullptr);
    // A masked edit: "!99/99/0000;1;_" dates, "!90:00;1;_" times.
    QLineEdit* Data(const QString& rotulo, const QString& nome, QFormLayout* layout = nullptr);
    QLineEdit* Hora(const QString& nome);
    QSpinBox* Copias(const QString& rotulo, const QString& nome, int inicial, QFormLayout* layout = nullptr);
    // The employee list (filled when the form is shown; the first item is "nobody").
    QComboBox* Funcionarios(const QString& rotulo, const QString& nome);

    // The text of a masked edit with its blanks ("  :  " when nothing is typed).
    static QString TextoMascara(const QLineEdit* e);
    // CODFUN of the chosen employee; empty when nobody is chosen.
    static QString Escolhido(const QComboBox* c);

    QFormLayout* formulario() const { return m_form; }
    void setImpressao(Impressao fn) { m_impressao = std::move(fn); }
    // Finishes construction (placement, caption).
    void Conclui() { FormCreate(); }
    // Prints (the frame's print button or a button of the form's own).
    void Imprime();

    void BotaoImprimirClick() override;
    bool botaoImprimirAtivo = true;

protected:
    void FormShow() override;

private:
    QFormLayout* m_form;
    QList<QComboBox*> m_listas;
    Impressao m_impressao;
    QString m_tituloDocumento;
};

// The form of a menu class ("TfoRelAcordoHoraTrabalho" ... "TfoRelRegiFun"); null otherwise.
TfoDocumento* CriaFormDocumento(const QString& classe);
// The eleven classes, in menu order.
QStringList ClassesDocumentos();

// Registers the eleven forms with the menu.
void RegistraDocumentos();
