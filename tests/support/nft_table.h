#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An nftables table with one input chain, for the life of the object: tests
// use it to make a loopback connection fall silent. The table is named after
// the port it is about, which the test owns, so rules of tests running side
// by side never meet, and a table left by a crashed run on the same port is
// replaced. It is removed when the object goes, however the test ends.
class NftTable
{
public:
    // `rules` are nft rule statements, such as "tcp dport 4711 drop".
    NftTable(std::uint16_t port, const std::vector<std::string>& rules);
    ~NftTable();

    NftTable(const NftTable&) = delete;
    NftTable& operator=(const NftTable&) = delete;

    bool installed() const { return m_installed; }
    // Why the table could not be installed, for the message of a skipped test.
    const std::string& whyNot() const { return m_whyNot; }

private:
    std::string m_name;
    bool m_installed = false;
    std::string m_whyNot;
};
