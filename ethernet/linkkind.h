#ifndef LINKKIND_H
#define LINKKIND_H

// The four kinds of network link, in the order of the page's kind selector
// (comboBox_EthernetModel): its item index is the kind's value.
enum class LinkKind
{
    TcpServer = 0,
    TcpClient = 1,
    UdpServer = 2,
    UdpClient = 3
};

// The kind at a selector index; false for an index that names none (no item selected).
inline bool linkKindAt(int index, LinkKind *kind)
{
    if (index < int(LinkKind::TcpServer) || index > int(LinkKind::UdpClient))
        return false;
    *kind = LinkKind(index);
    return true;
}

inline bool isTcpKind(LinkKind kind)
{
    return kind == LinkKind::TcpServer || kind == LinkKind::TcpClient;
}

#endif // LINKKIND_H
