// The employee register sheet: 121 lines of one employee, written out as pages of
// TamanhoPagina lines.
#include "documentos.h"

#include "cadastros.h"
#include "formatos.h"

#include "platform/messages.h"
#include "domain/codigofuncionario.h"
#include "shell/globais.h"

#include <algorithm>

namespace documento {

// Codes 1 to 9 pick the word at index code - 1, so 5 gives "1 GRAU COMPLETO". Null, 0 or 10 gives
// blank text instead of reading outside the array.
QString Instrucao(qint64 codigo, bool nulo)
{
    static const char* const palavras[] = {"ANALFABETO", "ATE 4 SERIE INCOMPLETA DO 1 GRAU", "ATE 4 SERIE COMPLETA DO 1 GRAU",
                                           "DA 5 A 8 SERIE INCOMPLETA DO 1 GRAU", "1 GRAU COMPLETO", "2 GRAU INCOMPLETO",
                                           "2 GRAU COMPLETO", "SUPERIOR INCOMPLETO", "SUPERIOR COMPLETO"};
    if (nulo || codigo < 1 || codigo > 9) return QString();
    return QString::fromLatin1(palavras[codigo - 1]);
}

// Only 10 and 99 have a word; any other code prints blank, just as null does.
QString Nacionalidade(qint64 codigo, bool nulo)
{
    if (nulo) return QString();
    if (codigo == 10) return QStringLiteral("BRASILEIRA");
    if (codigo == 99) return QStringLiteral("ESTRANGEIRA");
    return QString();
}

// Finds the bank of an FGTS code that may be of two kinds: up to 999 it is matched against NUMERO
// as a three-digit text, above that against COD_BANCO as an eight-digit one. So 341 is looked up
// by NUMERO and 1234 by COD_BANCO. No match gives nullopt.
std::optional<Registro> BancoFgts(const std::vector<Registro>& bancos, qint64 bcoFgts)
{
    const bool porNumero = bcoFgts <= 999;
    const QString chave = porNumero ? FormataD(bcoFgts, 3) : FormataD(bcoFgts, 8);
    // Points into the caller's vector; the row is copied on return because ImprimeFicha passes a
    // temporary list.
    const Registro* melhor = nullptr;
    for (const Registro& b : bancos) {
        if ((porNumero ? b["NUMERO"] : b["COD_BANCO"]) != chave) continue;
        // Several rows may share a NUMERO. The lowest COD_BANCO wins, so the result does not hang
        // on the order of the rows.
        if (!melhor || ComparaChaves(b["COD_BANCO"], (*melhor)["COD_BANCO"]) < 0) melhor = &b;
    }
    if (!melhor) return std::nullopt;
    return *melhor;
}

namespace {

// The three templates must keep equal widths: the first three boxes with their gaps fill 99
// characters, the fourth box 30. Caixa cuts at that point.
const char* const kCaixaBorda = "+--------------------------------------------------+ +--------------------+ +--------------------+ +----------------------------+";
const char* const kCaixaVazia = "|                                                  | |                    | |                    | |                            |";
const char* const kCaixaDas = "|                                                  | |                    | |                    | | Das________ as__________   |";

void Caixa(Pagina& p)
{
    const auto t = [](const char* s) { return QString::fromLatin1(s); };
    const auto caixa = [&](const char* direita) {
        // Keeps the three left boxes and the gap after them and swaps only the fourth, so the text
        // passed in must be 30 characters wide, borders included.
        return t(kCaixaVazia).left(99) + t(direita);
    };
    p.Em(4, 1, t(kCaixaBorda));
    p.Em(5, 1, t("|         Firma e Endereco                         | |        Foto        | | Impressao Digital  | |    Horario de Trabalho     |"));
    // The skipped numbers 8, 11, 13 and 14 are filled below with the blank row and the Saturday
    // and weekly rest rows.
    for (int l : {6, 7, 9, 10, 12}) p.Em(l, 1, t(kCaixaDas));
    p.Em(8, 1, t(kCaixaVazia));
    p.Em(11, 1, caixa("|        Aos Sabados         |"));
    p.Em(13, 1, caixa("|       Repouso Semanal      |"));
    p.Em(14, 1, caixa("|  ________________________  |"));
    p.Em(15, 1, t(kCaixaBorda));
}

} // namespace

// Asks for the destination and the confirmation first, then reads the tables, and opens the print
// session only once all data is at hand. It returns false when the user declines, the employee is
// not found or the session does not open, and true only after Conclui.
bool ImprimeFicha(const OpcoesFicha& o)
{
    SessaoImpressao s;
    s.EscolheDestino();
    if (!SessaoImpressao::Confirma()) return false;
    // "7" finds employee 000007 (or a "7" stored short).
    const QString gravado = codfun::Gravado(QStringLiteral("Folha"), o.codigo);
    // An empty result from Gravado counts as not found without a lookup by an empty key.
    const std::optional<Registro> achado =
        gravado.isEmpty() ? std::nullopt : PorChave(QStringLiteral("CADFUN.db"), QStringLiteral("CODFUN"), gravado);
    if (!achado) {
        plat::showMessage(QStringLiteral("Funcionario Nao Cadastrado"));
        return false;
    }
    // Refers into achado, which lives until the function ends and so outlasts the drawing lambda
    // that uses it.
    const Registro& f = *achado;
    // A null code and a code without a row in CARGOS both leave the text blank, so a missing job
    // title does not stop the sheet. The union below works the same way.
    const QString cargo = f.Nulo("CARGO") ? QString()
        : [&] { auto c = PorChave(QStringLiteral("CARGOS.db"), QStringLiteral("COD_CARGOS"), ChaveCodigo3(f.Inteiro("CARGO"))); return c ? (*c)["NOME_CARGO"] : QString(); }();
    const QString sindicato = f.Nulo("COD_SIND") ? QString()
        : [&] { auto c = PorChave(QStringLiteral("SINDICAT.db"), QStringLiteral("COD_SIND"), ChaveCodigo3(f.Inteiro("COD_SIND"))); return c ? (*c)["NOME_SIND"] : QString(); }();
    QString banco;
    if (!f.Nulo("BCO_FGTS")) {
        // The whole table is read because BancoFgts must compare all rows to choose among several
        // matches.
        const std::optional<Registro> b = BancoFgts(Linhas(QStringLiteral("BANCO.db")), f.Inteiro("BCO_FGTS"));
        if (b) banco = (*b)["ABREV"];
    }
    // Holds a copy of the first row with this CODFUN in the order Linhas returns them; further
    // dependents are not printed. The copy is needed because the list is gone after the loop.
    std::optional<Registro> dependente;
    for (const Registro& d : Linhas(QStringLiteral("DEPENDE.db")))
        if (d["CODFUN"] == f["CODFUN"]) { dependente = d; break; }

    // Comes after the lookups, so an unknown employee never opens a print session.
    if (!s.Abre(132, 1)) return false;
    Emissor e(s);
    // The lambda places each text by line and column, and it uses the rows looked up above by
    // reference.
    e.Documento([&](Pagina& p) {
        const auto t = [](const char* x) { return QString::fromLatin1(x); };
        p.Em(2, 45, t("FICHA DE REGISTRO DE EMPREGADO"));
        // The dash count equals the heading's length, 30 here; the section headings below follow
        // the same pattern (23, 14, 11, 5), so a reworded heading needs a new count.
        p.Em(3, 45, Rep(30, '-'));
        Caixa(p);
        p.Em(16, 1, t("Carteira Prof. ........:") + f["NR_CART"]);
        p.Em(16, 42, t("Serie:") + f["SERIE"]);
        p.Em(16, 88, t("Identidade:") + f["NR_IDENTID"]);
        p.Em(17, 1, t("Carteira Prof. de Menor:") + f["CART_MENOR"]);
        p.Em(17, 88, t("Cpf.......:") + f["NR_CPF"]);
        p.Em(18, 1, t("Titulo de Eleitor .....") + f["TIT_ELEI"]);
        p.Em(18, 42, t("Zona.:") + f["ZONA_ELEI"]);
        p.Em(18, 58, t("Secao.....:") + f["SECAO_ELEI"]);
        p.Em(18, 88, t("Pis.......:") + f["NR_PIS"]);
        p.Em(19, 1, t("Carteira Reserva...:") + f["CART_RESER"]);
        p.Em(19, 42, t("Serie:") + f["SERI_RESER"]);
        p.Em(19, 58, t("Categoria.:") + f["CATE_RESER"]);
        p.Regra(20);
        p.Em(21, 1, t("Nome..........:") + f["NOME"]);
        p.Em(21, 58, t("Codigo.......:") + f["CODFUN"]);
        p.Em(21, 95, t("Cartao Ponto..:") + f["CART_PONT"]);
        p.Em(22, 1, t("Nome do Pai...:") + f["NOMEPAI"]);
        p.Em(23, 1, t("Nome da Mae...:") + f["NOMEMAE"]);
        p.Em(24, 1, t("Data de Nascimento:") + f["DT_NASC"]);
        p.Em(24, 58, t("Cidade.......:") + f["CIDADE_NAS"]);
        p.Em(24, 95, t("Estado........:") + f["UF_NASC"]);
        // Inteiro is read even when the field is null; the flag passed beside it is what makes the
        // text blank.
        p.Em(25, 1, t("Grau Instrucao....:") + Instrucao(f.Inteiro("INSTRUCAO"), f.Nulo("INSTRUCAO")));
        p.Em(25, 58, t("Nacionalidade:") + Nacionalidade(f.Inteiro("NACIONAL"), f.Nulo("NACIONAL")));
        p.Em(25, 95, t("Estado Civil:") + EstadoCivilFicha(f["EST_CIVIL"], f["SEXO"]));
        p.Em(26, 1, t("Endereco.......: ") + f["ENDERECO"]);
        p.Em(26, 58, t("Cidade.......:") + f["CIDADE"]);
        p.Em(26, 95, t("Fone..........:") + f["FONE"]);
        p.Em(27, 1, t("Data Admissao..:") + f["DT_ADMIS"]);
        p.Em(27, 58, t("Contrato.....:") + o.contrato);
        p.Em(28, 1, t("Funcao.........:") + cargo);
        p.Em(28, 58, t("CBO..........:") + f["CBO"]);
        // A null salary stays blank rather than being printed as an amount.
        const QString salario = f.Nulo("VLR_SALAR") ? QString() : FormataN(Moeda::deTexto(f["VLR_SALAR"]), 12);
        p.Em(29, 1, t("Salario........:") + salario);
        p.Em(29, 58, t("Tipo.........:") + f["TIPO_PAG"]);
        p.Em(29, 95, t("Forma de Pagto...: MENSAL"));
        p.Em(30, 1, t("Data FGTS......:") + f["DT_OPCAO"]);
        p.Em(30, 58, t("Banco FGTS...:") + banco);
        p.Em(30, 95, t("Conta FGTS.......:"));
        // An account stored as "0" is treated like a null one: only the caption is printed.
        if (!f.Nulo("CTA_FGTS") && f["CTA_FGTS"] != QLatin1String("0")) p.Em(30, 112, f["CTA_FGTS"]);
        p.Em(31, 1, t("Sindicato......:") + sindicato);
        p.Em(32, 1, t("Dependentes....:"));
        if (dependente) p.Em(33, 17, (*dependente)["NOME_DEPEN"] + t("  ") + (*dependente)["DT_NASC"]);
        // From this table down the sheet holds only captions and blanks to be filled in by hand,
        // with no more employee data.
        p.Em(34, 16, t("________________________________________              ____/____/____"));
        p.Regra(35);
        p.Em(36, 1, t("Remuneracoes Sucessivas"));
        p.Em(37, 1, Rep(23, '-'));
        p.Em(38, 1, t("      Em     |         Valor|     Em     |      Valor|     Em     |         Valor|     Em     |        Valor|"));
        // Sixteen blank rows; the last one, 54, must stay above the rule on 55. The loops further
        // down are bounded by the rules on 77 and 95 in the same way.
        for (int l = 39; l <= 54; ++l)
            p.Em(l, 1, t("___/____/____|______________|___/___/____|___________|___/___/____|______________|___/___/____|_____________|"));
        p.Regra(55);
        p.Em(56, 1, t("Demissoes e Readmissoes"));
        p.Em(57, 1, Rep(23, '-'));
        for (int l : {58, 59})
            p.Em(l, 1, t("Saiu em ___ de _________________________ de ________ Readm em ____ de __________________________ de _________"));
        p.Em(61, 1, t("Anotacoes de Acidente de Trabalho: | Contribuicao Sindical:"));
        for (int l = 62; l <= 76; ++l)
            p.Em(l, 1, Rep(64, '_') + t("|Pagou a Contri. Sindical de_______ - Valor______________"));
        p.Regra(77);
        p.Em(78, 1, t("Ferias Gozadas"));
        p.Em(79, 1, Rep(14, '-'));
        for (int l = 80; l <= 94; ++l)
            p.Em(l, 1, t("Periodo aquisitivo de _____/_____/_____ a _____/_____/_____ : ____ dias - Valor________________________ Gozou de _________________"));
        p.Regra(95);
        p.Em(96, 1, t("Estrangeiro"));
        p.Em(97, 1, Rep(11, '-'));
        p.Em(98, 1, t("Casado com Brasileira?___________________________ Tem Filhos Brasileiros?_______________________ Quantos?_____________________"));
        p.Em(99, 1, t("Naturalidade Em _____________________________________Modelo e numero da Carteira de Identidade____________________________"));
        p.Regra(100);
        p.Em(101, 1, t("Menor"));
        p.Em(102, 1, Rep(5, '-'));
        p.Em(103, 1, t("Na data da saida recebeu os documentos o responsavel Sr.(a)") + Rep(70, '_'));
        p.Em(104, 1, t("Assinatura : ") + Rep(104, '_'));
        p.Regra(105);
        p.Em(106, 1, t("Anotacoes das alteracoes do contrato de trabalho e outras observacoes:"));
        p.Em(107, 1, Rep(70, '_'));
        p.Em(108, 1, Rep(70, '_'));
        // Thirteen ruled lines continue the space for remarks down to the end of the sheet.
        for (int l = 109; l <= 121; ++l) p.Regra(l);
    });
    // Runs once the whole document has been emitted; the early returns above never reach it.
    s.Conclui();
    return true;
}

} // namespace documento
