/*
 * Carries one print from the choice of destination to its hand-over or discard, setting the shared
 * page globals that the engine works with. Abre marks the session open, and Conclui or Descarta
 * ends it; the destructor discards whatever is still open. Report texts pass through a wrapper
 * that blanks control characters.
 */
#include "sessaoimpressao.h"

#include "shell/globais.h"
#include "shell/impressao.h"
#include "platform/messages.h"

bool AvisosUnicos::Avisa(const QString& chave, const QString& texto)
{
    if (m_vistos.contains(chave)) return false;
    m_vistos.insert(chave);
    plat::showMessage(texto);
    return true;
}

void MotorSemControles::EscreveTexto(int linha, int coluna, const QString& texto)
{
    m_motor.EscreveTexto(linha, coluna, SemControles(texto));
}

namespace {
QString& tituloDocumento()
{
    static QString t;
    return t;
}
} // namespace

// The previous title is saved before the new one replaces it, so nested titles come back in
// reverse order.
TituloDocumento::TituloDocumento(const QString& titulo) : m_anterior(tituloDocumento()) { tituloDocumento() = titulo; }
TituloDocumento::~TituloDocumento() { tituloDocumento() = m_anterior; }
QString TituloDocumento::atual() { return tituloDocumento(); }

// The wrapper binds to the engine chosen just before it, so m_motor must stay declared first.
SessaoImpressao::SessaoImpressao(MotorImpressao* motor)
    : m_motor(motor ? motor : motorImpressao()), m_semControles(*m_motor)
{
}

SessaoImpressao::~SessaoImpressao()
{
    if (m_aberta) {
        try {
            Descarta();
        } catch (...) {
            // A destructor never throws; the output is closed as far as it could be.
        }
    }
}

void SessaoImpressao::EscolheDestino()
{
    Globais& g = G();
    g.PrefixoImpressora = QString(QChar(15));
    g.TipoImpressao = QLatin1Char('T');
    m_motor->EscolheImpressao();
}

bool SessaoImpressao::Confirma() { return plat::confirmYesNo(QStringLiteral("Confirma Emissao")); }

bool SessaoImpressao::Abre(int largura, int paginaInicial, int tamanho)
{
    Globais& g = G();
    g.TamanhoPagina = tamanho < 0 ? g.LinhasPorPagina : tamanho;
    g.LarguraPagina = largura;
    g.LinhaAtual = 99;
    g.PaginaAtual = paginaInicial;
    g.TituloRelatorio = TituloDocumento::atual();
    if (!m_motor->AbreImpressao()) {
        g.TituloRelatorio.clear();
        return false;
    }
    m_aberta = true;
    m_motor->LimpaPagina();
    return true;
}

void SessaoImpressao::Conclui()
{
    try {
        m_motor->DescarregaPagina();
        m_motor->FechaImpressao();
        m_aberta = false;
    } catch (...) {
        Descarta();
        throw;
    }
}

void SessaoImpressao::Descarta()
{
    // Cleared first, so a discard that throws is not tried again by the destructor.
    m_aberta = false;
    G().TituloRelatorio.clear();
    m_motor->DescartaImpressao();
    G().TituloRelatorio.clear();
}
