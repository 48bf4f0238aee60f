/*
 * Holds the code lists behind the screens' choices and the rules for reading, comparing and
 * writing stored codes. One part turns flags and kinds into yes or no answers and treats trailing
 * blanks of movement codes as padding. The other deals with digit codes that have leading zeros: a
 * table of fields gives the kind of code, the kind gives a width, and CompletaCodigo fills a code
 * to that width. The range and spelling functions build on that completed form. Nothing here
 * changes after it is built, and the lists are created on first use.
 */
#include "schema/codigos.h"

#include <algorithm>

namespace schema {

namespace {

// Trailing blanks are padding of a fixed-width field, not part of a code.
QString semBrancosFinais(const QString& s)
{
    // Only the space character is cut, and only at the end, so a leading blank still makes a
    // different code. A text of blanks becomes empty.
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Each entry holds the field names that share the list, two flags and the items. The first flag is
// true where the codes are whole numbers and false where they are text; keep it in step with the
// item codes. In the termination causes, one-letter codes carry a trailing blank, except "H",
// which is the same form that formaGravadaMovimento writes.
std::vector<ListaCodigos> criaListas()
{
    // Item texts are the screen's own, blanks and spelling included.
    return {
        {{"CONDICAO"}, true, false,
         {
             {0, "0 - Demitido"},
             {1, "1 - Ativo"},
         }},
        {{"CALCULO"}, true, false,
         {
             {1, "1 - Calcula na Folha"},
             {4, "4 - Afastado temporariamente"},
         }},
        {{"CALC_FLAG"}, true, false,
         {
             {0, "0 - Descalculado"},
             {1, "1 - Calculado"},
         }},
        {{"TIPO_PAG"}, true, false,
         {
             {1, "1 - Mensalista"},
             {5, "5 - Horista"},
         }},
        {{"MAO_OBRA"}, true, false,
         {
             {1, "1 - Direta"},
             {2, "2 - Indireta"},
             {3, "3 - Administrativa"},
         }},
        {{"AD_QUINZ"}, true, false,
         {
             {1, "1 - Calcula Adiantamento quinzenal"},
             {0, "0 - Nao calcula Adiantamento quinzenal"},
         }},
        {{"CHEQUE"}, true, false,
         {
             {1, "1 - Emite Cheque salario"},
             {0, "0 - Nao emite cheque salario"},
         }},
        {{"BASE_ENIO"}, false, false,
         {
             {QStringLiteral("I"), "I - INSS"},
             {QStringLiteral("S"), "S - Salario"},
         }},
        {{"TIPO_ENIO"}, false, false,
         {
             {QStringLiteral("A"), "A - Anuenio"},
             {QStringLiteral("T"), "T - Trienio"},
             {QStringLiteral("Q"), "Q - Quinquenio "},
         }},
        {{"APOSENT"}, true, false,
         {
             {0, "0 - Calcula INSS"},
             {1, "1 - Nao Calcula INSS"},
         }},
        {{"NACIONAL"}, true, false,
         {
             {10, "10 - Brasileiro"},
             {99, "99 - Estrangeiro"},
         }},
        {{"SEXO"}, false, false,
         {
             {QStringLiteral("M"), "Masculino"},
             {QStringLiteral("F"), "Feminino"},
         }},
        {{"EST_CIVIL"}, false, false,
         {
             {QStringLiteral("C"), "C - Casado(a)"},
             {QStringLiteral("S"), "S - Solteiro(a)"},
             {QStringLiteral("D"), "D - Divorciado(a)"},
             {QStringLiteral("V"), "V - Viuvo(a)"},
         }},
        {{"RACACOR"}, false, false,
         {
             {QStringLiteral("0"), "0 - Indigena"},
             {QStringLiteral("2"), "2 - Branca"},
             {QStringLiteral("4"), "4 - Preta"},
             {QStringLiteral("6"), "6 - Amarela"},
             {QStringLiteral("8"), "8 - Parda"},
         }},
        {{"DEFICIENTE"}, false, false,
         {
             {QStringLiteral("1"), "1 - Sim"},
             {QStringLiteral("2"), "2 - Nao"},
         }},
        {{"COD_ADMISS"}, false, false,
         {
             {QStringLiteral("10"), "10 - Primeiro Emprego"},
             {QStringLiteral("20"), "20 - Reemprego"},
             {QStringLiteral("25"), "25 - Contr. Prazo Determinado"},
             {QStringLiteral("35"), "35 - Reintegracao"},
             {QStringLiteral("70"), "70 - Transferencia de entrada com onus para o cedente"},
             {QStringLiteral("71"), "71 - Transferencia de entrada Sem onus para o cedente "},
         }},
        {{"FLAG_AVISO"}, false, false,
         {
             {CalculaAutomatico, "S - Calcula Automatico"},
             {QStringLiteral("N"), "N - Nao Calcula"},
             {QStringLiteral("A"), "A - Ausencia/Dispensa "},
         }},
        {{"FLAG_13I", "FLAG_13", "FLAG_FERVC", "FLAG_FERPR"}, false, false,
         {
             {CalculaAutomatico, "S - Calcula Automatico"},
             {QStringLiteral("N"), "N - Nao Calcula"},
         }},
        {{"INSTRUCAO"}, true, false,
         {
             {1, "01 - Analfabeto"},
             {2, "02 - Ate 4a Serie incompleta do 1a Grau"},
             {3, "03 - 4a Serie Completa do 1a Grau"},
             {4, "04 - da 5a a 8a Serie Incompleta do 1a Grau"},
             {5, "05 - 1a Grau Completo"},
             {6, "06 - 2a Grau Incompleto"},
             {7, "07 - 2a Grau Completo"},
             {8, "08 - Superior Incompleto"},
             {9, "09 - Superior Completo"},
         }},
        {{"VINCULO"}, true, true,
         {
             {1, "01-Empregado"},
             {2, "02-Trabalhador avulso"},
             {3, "03-Trabalhador nao vinculado ao RGPS mas com direito ao FGTS."},
             {4, "04-Empregado sob contrato de trabalho por prazo determinado (Lei Nro 9.601/98."},
             {5, "05-Contrib. Individual-Diretor nao empregado com FGTS(Lei 8.036/90)"},
             {6, "06-Empregado Domestico"},
             {7, "07-Menor Aprendiz (Lei 10.097/2000)"},
             {11, "11-Contrib. Individual-Diretor Nao empregado e demais empresarios sem FGTS."},
             {12, "12-Agente Publico."},
             {13, "13-Contrib. Individual-Trabalhador Autonomo ou a este equiparado, inclusive o operador de maquina com contrib. sobre remuneracao."},
             {14, "14-Contrib. Individual-Trabalhador Autonomo ou a este equiparado, inclusive o operador de maquina com contrib. sobre salario-base."},
             {15, "15-Contrib. Individual-Transportador com contrib. sobre remuneracao"},
             {16, "16-Contrib. Individual-Transportador com contrib. sobre salario-bas"},
             {17, "17-Contrib. Individual-Cooperado que presta servico a empresas contratantes de cooperativa de trabalho por prazo determinado.  (lei Nro  9.601/98                                              '"},
             {18, "18-Contrib. Individual-Transportador cooperado que presta servicos a empresas contratantes de cooperativas de trabalho."},
             {19, "19-Agente politico."},
             {20, "20-Servidor Publico ocupante, exclusivamente, de cargo em comissao; Servidor Publico ocupante de cargo temporario."},
             {21, "21-Servidor Publico de cargo efetivo, magistrado, menbro do Ministerio Publico e do Tribunal e Conselho de Contas."},
         }},
        {{"CAUS_RESC", "CAUS_RETOR"}, false, false,
         {
             {QStringLiteral("H"), "H - Rescisao com justa causa por iniciativa do empregador."},
             {QStringLiteral("I1"), "I1- Rescisao sem justa causa por iniciativa do empregador."},
             {QStringLiteral("I2"), "I2- Rescisao por culpa reciproca ou forca maior."},
             {QStringLiteral("I3"), "I3- Rescisao por finalizacao do contrato a termo."},
             {QStringLiteral("I4"), "I4- Rescisao,sem justa causa, do contarato de trabalho do empregado domestico, por iniciativa do empregador."},
             {QStringLiteral("J "), "J - Rescisao do contrato de trabalho por iniciativa do empregado."},
             {QStringLiteral("K "), "K - Rescisao a pedido do empregado ou por iniciativa do empregador, com justa causa,no caso de trabalhador nao optante, com menos de um ano de servico."},
             {QStringLiteral("L "), "L - Outros motivos de rescisao de contrato de trabalho."},
             {QStringLiteral("M "), "M - Mudanca para o regime estatutario."},
             {QStringLiteral("N1"), "N1- Transferencia do empregado para outro estabel. da mesma empresa"},
             {QStringLiteral("N2"), "N2- Transferencia do empregado para outra empresa que tenha assumido os encargos trabalhistas,sem que tenha havido rescisao do contrato trabalho"},
             {QStringLiteral("N3"), "N3- Empregado proveniente de transferencia de outro estabelecimento da mesma empresa ou de outra empresa, sem rescisao de contrato."},
             {QStringLiteral("O1"), "O1- Afastamento temporario  por motivo do acidente de trabalho, por periodo superior a 15 dias."},
             {QStringLiteral("O2"), "O2- Novo Afastamento temporario  em decorrencia do mesmo acidente do Trabalho."},
             {QStringLiteral("P1"), "P1- Afastamento temporario por motivo de doenca por periodo superior a 15 dias."},
             {QStringLiteral("P2"), "P2- Novo afastamento temporario em decorrencia da mesma doenca,dentro de 60 dias contados da cessacao de afastamento anterior"},
             {QStringLiteral("Q1"), "Q1- Afastamento temporario por motivo de licensa-matermidade"},
             {QStringLiteral("Q2"), "Q2- Prorrogacao de afast. temporario por motivo licensa-matermidade"},
             {QStringLiteral("Q3"), "Q3- Afastamento temporario por motivo de aborto nao criminoso"},
             {QStringLiteral("R "), "R - Afastamento Temporario para prestar servico militar."},
             {QStringLiteral("S "), "S - Falecimento."},
             {QStringLiteral("U1"), "U1- Aposentadoria por tempo de servico ou idade sem continuidade de Vinculo empregaticio."},
             {QStringLiteral("U2"), "U2- Aposentadoria por tempo de servico ou idade com continuidade de Vinculo empregaticio."},
             {QStringLiteral("U3"), "U3- Aposentadoria por Invalidez."},
             {QStringLiteral("V3"), "V3- Remuneracao de comissao ou % devidas apos rescisao de contrato"},
             {QStringLiteral("W "), "W - Afastamento temporario para exercicio de mandato sindical."},
             {QStringLiteral("X "), "X - Licensa sem vencimento."},
             {QStringLiteral("Y "), "Y - Outros motivos de afastamento temporario."},
             {QStringLiteral("Z1"), "Z1- Retorno de Afast. temporario por motivo de licenca-maternidade."},
             {QStringLiteral("Z2"), "Z2- Retorno de Afast. temporario por motivo de acidente trabalho."},
             {QStringLiteral("Z3"), "Z3- Retorno de Afast. temporario em decorrencia do mesmo acidente de trabalho."},
             {QStringLiteral("Z4"), "Z4- Retorno de Afast. temporario por Motivo de prestacao servico militar."},
             {QStringLiteral("Z5"), "Z5- Outros retornos de afast. temporario e/ou licensa."},
         }},
    };
}

} // namespace

const QStringList& itensTipoFolha()
{
    // The first character of each item is the code that codigoTipoFolha cuts out, so a new item
    // must begin with its own letter.
    static const QStringList itens = {"F - Folha", "I - Férias", "D - 13º Salário", "A - Adiantamento", "P - Provisão Férias", "Q - Provisão 13º Salário"};
    return itens;
}

QString codigoTipoFolha(const QString& item)
{
    // Takes the choice's first character: "D - 13º Salário" gives "D". An empty choice gives an
    // empty code.
    return item.left(1);
}

bool filialExcluidaDosArquivos(const QString& tipoFol)
{
    // The comparison is exact, so letter case and blanks count.
    return tipoFol == TipoFolhaExcluida;
}

bool geradoPorCalculo(const QString& flag)
{
    return flag == FlagCalculado;
}

QString formataCodigoS(int valor)
{
    // The sign is put on after the filling, so it does not use up one of the three digits: 7 gives
    // "007", -5 gives "-005" and 1234 stays whole. The absolute value is taken in a wider type
    // because the smallest int has no positive counterpart in int.
    const QString digitos = QStringLiteral("%1").arg(std::abs(static_cast<long long>(valor)), 3, 10,
                                                     QLatin1Char('0'));
    return valor < 0 ? QLatin1Char('-') + digitos : digitos;
}

QString codigoDoCampoS(const QVariant& valor)
{
    // Null, text that is no number and zero all end as an empty code, so a caller cannot tell them
    // apart. A stored 7 gives "007".
    if (valor.isNull() || !valor.isValid()) return {};
    bool ok = false;
    const int n = valor.toInt(&ok);
    return ok && n != 0 ? formataCodigoS(n) : QString();
}

bool papelConfigurado(const QString& fhistorico)
{
    // This is a text comparison, not a numeric one: "", "00" and "000" sort before "001" and count
    // as not configured, while "013" passes. A code with a leading blank also fails, since a blank
    // sorts before the digits.
    return fhistorico.compare(QLatin1String("001"), Qt::CaseSensitive) >= 0;
}

const std::vector<ListaCodigos>& listasCodigos()
{
    // Built on the first call and kept until the program ends, so the references and pointers
    // handed out stay valid.
    static const std::vector<ListaCodigos> listas = criaListas();
    return listas;
}

const ListaCodigos* listaCodigos(const QString& campo)
{
    // A list can serve several fields, as FLAG_13I and FLAG_13 do, so the name is looked for among
    // all of a list's fields, in either letter case. The first list that has it is returned. The
    // caller must be ready for a null pointer when the field has no list.
    for (const ListaCodigos& l : listasCodigos()) {
        if (l.campos.contains(campo, Qt::CaseInsensitive))
            return &l;
    }
    return nullptr;
}

QString movimentoComparado(const QString& codigo)
{
    // The form used for comparing has no padding, whereas formaGravadaMovimento gives the form
    // used for storing. Use this one on both sides of a comparison.
    return semBrancosFinais(codigo);
}

bool mesmoCodigoMovimento(const QString& a, const QString& b)
{
    // "J" and "J " are the same movement, and an empty code equals one made of blanks. Letter case
    // still matters.
    return movimentoComparado(a) == movimentoComparado(b);
}

QString formaGravadaMovimento(const QString& codigo)
{
    // Existing padding is removed first, so the result is the same whether or not the input had
    // it. A single letter then gets one blank: "J" and "J  " both become "J ". "H" stays bare,
    // two-character codes such as "I1" pass unchanged, and a blank code becomes empty rather than
    // a blank.
    const QString c = semBrancosFinais(codigo);
    if (c.size() == 1 && c != QLatin1String("H"))
        return c + QLatin1Char(' ');
    return c;
}

bool meioDiaGozo(const QString& meioDia)
{
    // The two half-day tests ignore letter case, unlike the flag tests further down.
    return meioDia.compare(MeioDiaGozo, Qt::CaseInsensitive) == 0;
}

bool meioDiaAbono(const QString& meioDia)
{
    return meioDia.compare(MeioDiaAbono, Qt::CaseInsensitive) == 0;
}

bool pagaSaldoSalario(const QString& flagSaldo)
{
    // Only a capital "S" pays the balance; an empty flag or a small "s" does not.
    return flagSaldo == QLatin1String("S");
}

bool calculaAutomatico(const QString& flag)
{
    return flag == CalculaAutomatico;
}

bool associacaoValorFixo(int tipoAss)
{
    return tipoAss == 0;
}

bool aplicaDissidio(int tipoDis)
{
    // Any positive kind applies the adjustment; zero and negative values do not.
    return tipoDis > 0;
}

bool calculaComissao(int tipoCom)
{
    return tipoCom == 1;
}

bool noGrupo(const GrupoTabela& grupo, const QString& codigo)
{
    // The range is half open: the first code belongs to the group and the end code does not, so
    // adjoining groups can share a limit without overlapping. The comparison is by text, so in a
    // group from "100" to "200" the code "199" is in and "200" is out, but "15" is in as well.
    // Codes should therefore have their full width before they get here.
    return codigo.compare(grupo.primeiro, Qt::CaseSensitive) >= 0
        && codigo.compare(grupo.fim, Qt::CaseSensitive) < 0;
}

// ---- Codes of digits with leading zeros ----

namespace {
// One row ties a table and field to the kind of code kept there. Table names are written without
// the .db ending, because the search strips it from the name it receives. A field with no row is
// treated as having no fixed width.
struct CampoCodigo {
    const char* tabela;
    const char* campo;
    TipoCodigo tipo;
};

// Every A field that holds a zero-filled code. Cost-centre codes (A10), bank codes (A8, typed
// "001" as the bank screen's audit shows them) and the rate-table rows ("001" beside "31") have
// no fixed width and stay as typed.
constexpr CampoCodigo kCamposCodigo[] = {
    {"CADFUN", "CODFUN", TipoCodigo::Funcionario},
    {"CADFUN", "COD_LINHA1", TipoCodigo::Linha},
    {"CADFUN", "COD_LINHA2", TipoCodigo::Linha},
    {"CADFUN", "COD_PLANTA", TipoCodigo::Plantao},
    {"DEPENDE", "CODFUN", TipoCodigo::Funcionario},
    {"AFASTFUN", "CODFUN", TipoCodigo::Funcionario},
    {"AFASTFUN", "HCODIGO", TipoCodigo::Afastamento},
    {"HISTAFAS", "HCODIGO", TipoCodigo::Afastamento},
    {"CARGOS", "COD_CARGOS", TipoCodigo::Cargo},
    {"SINDICAT", "COD_SIND", TipoCodigo::Sindicato},
    {"TOMADOR", "COD_TOMAD", TipoCodigo::Tomador},
    {"FUNTOMAD", "CODFUN", TipoCodigo::Funcionario},
    {"FUNTOMAD", "TOMADOR", TipoCodigo::Tomador},
    {"LINHA", "CODIGO", TipoCodigo::Linha},
    {"PLANTOES", "COD_PLANTA", TipoCodigo::Plantao},
    {"MOVPLANT", "PLANT_MES", TipoCodigo::Mes},
    {"MOVPLANT", "CODFUN", TipoCodigo::Funcionario},
    {"MOVPLANT", "COD_PLANTA", TipoCodigo::Plantao},
    {"HISTFP", "HCODIGO", TipoCodigo::Item},
    {"FIXAOCOR", "FCODIGO", TipoCodigo::Papel},
    {"FIXAOCOR", "FHISTORICO", TipoCodigo::Item},
    {"OCORRENC", "OCORRMES", TipoCodigo::Mes},
    {"OCORRENC", "HCODIGO", TipoCodigo::Item},
    {"OCORRENC", "CODFUN", TipoCodigo::Funcionario},
    {"FILIAL", "HISTAUXNAT", TipoCodigo::Item},
    {"FILIAL", "HISTSALMAT", TipoCodigo::Item},
    {"RESPONSA", "COD_RES", TipoCodigo::Responsavel},
};

bool soDigitos(const QString& t)
{
    // Only the characters 0 to 9 count, not the digits of other scripts. Empty text is refused
    // explicitly, because all_of is true for an empty range and a blank code would otherwise be
    // filled with zeros.
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString semExtensaoDb(const QString& nome)
{
    return nome.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? nome.left(nome.size() - 3) : nome;
}
} // namespace

// The width drives the filling, so 0 means that nothing is added. Kinds without a case of their
// own get three digits; a new kind with another width needs its own case here.
int larguraCodigo(TipoCodigo tipo)
{
    switch (tipo) {
    case TipoCodigo::Nenhum: return 0;
    case TipoCodigo::Funcionario: return 6;
    case TipoCodigo::Mes: return 2;
    default: return 3;
    }
}

QString CompletaCodigo(TipoCodigo tipo, const QString& codigo)
{
    const QString t = codigo.trimmed();
    const int largura = larguraCodigo(tipo);
    // Codes with other characters and codes already at or beyond the width come back merely
    // trimmed; nothing is ever cut off. An employee "42" becomes "000042", while "A12" and
    // "1234567" stay as they are. An empty code stays empty, so it is not mistaken for code zero.
    if (!soDigitos(t) || t.size() >= largura) return t;
    return QString(largura - t.size(), u'0') + t;
}

TipoCodigo tipoCodigoDoCampo(const QString& tabela, const QString& campo)
{
    // Blanks go first, since a trailing one would hide the ending: "cadfun.db " is found as
    // CADFUN. The field name is not trimmed, only compared without regard to letter case.
    const QString t = semExtensaoDb(tabela.trimmed());
    for (const CampoCodigo& c : kCamposCodigo)
        if (t.compare(QLatin1String(c.tabela), Qt::CaseInsensitive) == 0 &&
            campo.compare(QLatin1String(c.campo), Qt::CaseInsensitive) == 0)
            return c.tipo;
    // With this kind, CompletaCodigo trims the value and adds no zeros.
    return TipoCodigo::Nenhum;
}

QStringList formasCodigo(TipoCodigo tipo, const QString& codigo)
{
    const QString completo = CompletaCodigo(tipo, codigo);
    // Codes with letters, empty codes and codes longer than the width have a single form. The same
    // goes for kinds without a width.
    if (!soDigitos(completo) || completo.size() != larguraCodigo(tipo)) return {completo};
    QStringList r{completo};
    // Drops one leading zero at a time, for values stored with fewer zeros: "007" gives "007",
    // "07" and "7". The loop stops at the first other digit and before the text runs out, so "000"
    // ends with "0" and never yields an empty form.
    for (qsizetype i = 1; i < completo.size() && completo[i - 1] == u'0'; ++i) r << completo.mid(i);
    return r;
}

bool mesmoCodigo(const QString& digitado, const QString& listado)
{
    const QString a = digitado.trimmed(), b = listado.trimmed();
    // Codes that are not all digits can match only here, by equal text once trimmed. Two blank
    // codes also count as the same.
    if (a == b) return true;
    if (!soDigitos(a) || !soDigitos(b)) return false;
    // With no kind at hand, the shorter code is filled to the length of the longer. "7" matches
    // "007", and no number conversion limits the length.
    const qsizetype n = std::max(a.size(), b.size());
    return QString(n - a.size(), u'0') + a == QString(n - b.size(), u'0') + b;
}

// Both limits are completed once here, so that contem only has to complete the stored code before
// comparing.
FaixaCodigos::FaixaCodigos(TipoCodigo tipo, const QString& inicial, const QString& final)
    : m_tipo(tipo), m_inicial(CompletaCodigo(tipo, inicial)), m_final(CompletaCodigo(tipo, final))
{
}

bool FaixaCodigos::contem(const QString& gravado) const
{
    // A range that is not active lets every code through, blank ones included.
    if (!ativa()) return true;
    const QString c = CompletaCodigo(m_tipo, gravado);
    // Text order agrees with number order only because limits and code have been filled to the
    // same width. For employees from 10 to 200, a stored "9" becomes "000009" and falls below
    // "000010"; unfilled, "9" would sort after both limits. Both ends belong to the range.
    return c >= m_inicial && c <= m_final;
}

} // namespace schema
