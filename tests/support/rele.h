#pragma once
// A TCP relay between the data layer and the test server: a test points a folder at it, then
// cuts every relayed connection at once, as a server restart or a dropped network does (the
// sockets close with no word from the server), while new connections go through as before.
#include <memory>

namespace testserver {

class Rele {
public:
    Rele();                       // listens on 127.0.0.1; relays to the server the PG* variables name
    ~Rele();
    Rele(const Rele&) = delete;
    int porta() const;
    void corta();                 // closes every relayed connection; returns once they are closed
private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testserver
