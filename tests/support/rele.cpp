/*
 * Relays TCP connections from a loopback port to the PostgreSQL server named by PGHOST and PGPORT,
 * and can drop them on request. One thread runs the poll loop and owns the list of socket pairs;
 * callers reach it through a pipe byte, two counters under a mutex and an atomic stop flag. A cut
 * leaves the listener open, so clients can connect again.
 */
#include "rele.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testserver {

namespace {

int conectaServidor()
{
    const QByteArray host = qEnvironmentVariableIsEmpty("PGHOST") ? QByteArray("localhost") : qgetenv("PGHOST");
    const QByteArray porta = qEnvironmentVariableIsEmpty("PGPORT") ? QByteArray("5432") : qgetenv("PGPORT");
    // A host that starts with a slash is a socket directory: /tmp with port 5432 gives
    // /tmp/.s.PGSQL.5432.
    if (host.startsWith('/')) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray caminho = host + "/.s.PGSQL." + porta;
        qstrncpy(a.sun_path, caminho.constData(), sizeof a.sun_path);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
        if (s >= 0) ::close(s);
        return -1;
    }
    addrinfo dica{};
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* r = nullptr;
    if (::getaddrinfo(host.constData(), porta.constData(), &dica, &r) != 0) return -1;
    int s = -1;
    for (addrinfo* i = r; i && s < 0; i = i->ai_next) {
        s = ::socket(i->ai_family, i->ai_socktype, i->ai_protocol);
        if (s >= 0 && ::connect(s, i->ai_addr, i->ai_addrlen) != 0) {
            ::close(s);
            s = -1;
        }
    }
    ::freeaddrinfo(r);
    return s;
}

bool copia(int de, int para)
{
    char buf[65536];
    const ssize_t n = ::read(de, buf, sizeof buf);
    if (n <= 0) return false;
    // write may take part of the data: if 40000 of 65536 bytes go, the next pass sends the
    // remaining 25536 from offset 40000.
    for (ssize_t feito = 0; feito < n;) {
        const ssize_t w = ::write(para, buf + feito, size_t(n - feito));
        if (w <= 0) return false;
        feito += w;
    }
    return true;
}

} // namespace

struct Rele::Impl {
    int escuta = -1;
    int porta = 0;
    int aviso[2] = {-1, -1};
    std::vector<std::pair<int, int>> pares;
    std::thread laco;
    std::mutex m;
    std::condition_variable cv;
    int cortes = 0, cortados = 0;
    std::atomic<bool> fim{false};

    void fecha(std::pair<int, int>& p)
    {
        ::shutdown(p.first, SHUT_RDWR);
        ::close(p.first);
        ::close(p.second);
    }
    void roda()
    {
        while (!fim) {
            std::vector<pollfd> fds = {{escuta, POLLIN, 0}, {aviso[0], POLLIN, 0}};
            for (const auto& [a, b] : pares) {
                fds.push_back({a, POLLIN, 0});
                fds.push_back({b, POLLIN, 0});
            }
            // The 200 ms limit lets an idle loop see fim, which the destructor sets without
            // writing to the pipe.
            if (::poll(fds.data(), nfds_t(fds.size()), 200) <= 0) continue;
            if (fds[1].revents) {
                char c;
                (void)::read(aviso[0], &c, 1);
                for (auto& p : pares) fecha(p);
                pares.clear();
                std::lock_guard<std::mutex> g(m);
                // Takes in every request counted so far, so one pass can release several waiting
                // callers of corta().
                cortados = cortes;
                cv.notify_all();
                // fds still lists the descriptors just closed, so the next poll needs a fresh
                // list.
                continue;
            }
            std::vector<bool> morto(pares.size(), false);
            for (size_t i = 0; i < pares.size(); ++i) {
                // Entries 0 and 1 are the listener and the pipe, so pair 1 sits at 4 and 5.
                const pollfd& a = fds[2 + 2 * i];
                const pollfd& b = fds[3 + 2 * i];
                if ((a.revents && !copia(pares[i].first, pares[i].second)) || (b.revents && !copia(pares[i].second, pares[i].first)))
                    morto[i] = true;
            }
            // Erasing from the back keeps the lower indexes in step with morto.
            for (size_t i = pares.size(); i-- > 0;)
                if (morto[i]) {
                    fecha(pares[i]);
                    pares.erase(pares.begin() + long(i));
                }
            // Accepting comes last because a new pair has no entry in fds or morto.
            if (fds[0].revents) {
                const int cliente = ::accept(escuta, nullptr, nullptr);
                if (cliente < 0) continue;
                const int servidor = conectaServidor();
                if (servidor < 0) ::close(cliente);
                else pares.emplace_back(cliente, servidor);
            }
        }
        for (auto& p : pares) fecha(p);
    }
};

Rele::Rele() : d(std::make_unique<Impl>())
{
    d->escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // Port 0 in the zeroed address lets the system choose a free port, which getsockname reads
    // back into a.
    if (d->escuta < 0 || ::bind(d->escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(d->escuta, 16) != 0 ||
        ::getsockname(d->escuta, reinterpret_cast<sockaddr*>(&a), &n) != 0 || ::pipe(d->aviso) != 0)
        throw std::runtime_error("relay: cannot listen");
    d->porta = ntohs(a.sin_port);
    d->laco = std::thread([this] { d->roda(); });
}

Rele::~Rele()
{
    d->fim = true;
    d->laco.join();
    ::close(d->escuta);
    ::close(d->aviso[0]);
    ::close(d->aviso[1]);
}

int Rele::porta() const { return d->porta; }

void Rele::corta()
{
    std::unique_lock<std::mutex> g(d->m);
    const int meu = ++d->cortes;
    (void)::write(d->aviso[1], "c", 1);
    // Waiting releases the mutex, which the loop needs to publish cortados after it has closed the
    // pairs.
    d->cv.wait(g, [&] { return d->cortados >= meu; });
}

} // namespace testserver
