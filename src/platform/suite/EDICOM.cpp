/*
 * Every operation returns the same fixed error text without using the account or the document it
 * is given. Crear builds this class unless Fabrica holds a function to call instead.
 */
#include "EDICOM.h"

namespace qvn {

namespace {

const QString ProtocoloEDICOMDesconocido =
    QStringLiteral("Error: el protocolo del servicio EDICOM no está disponible en esta versión");

} // namespace

std::function<std::unique_ptr<TbcEDICOM>()> TbcEDICOM::Fabrica;

TbcEDICOM::~TbcEDICOM() = default;

QString TbcEDICOM::EnviarDocumento(const TCuentaEDICOM &, const QString &, const QString &, const QString &,
                                   const QString &)
{
    return ProtocoloEDICOMDesconocido;
}

QString TbcEDICOM::DescargarDocumento(const TCuentaEDICOM &, const QString &, const QString &)
{
    return ProtocoloEDICOMDesconocido;
}

QString TbcEDICOM::ConfirmarDocumento(const TCuentaEDICOM &, const QString &)
{
    return ProtocoloEDICOMDesconocido;
}

QList<TDocumentoEDICOM> TbcEDICOM::ObtenerListaDocumentos(const TCuentaEDICOM &, QString &MsgError)
{
    // An empty list alone would read as no documents waiting; the text marks the failure.
    MsgError = ProtocoloEDICOMDesconocido;
    return {};
}

std::unique_ptr<TbcEDICOM> TbcEDICOM::Crear()
{
    // An unset std::function tests false.
    return Fabrica ? Fabrica() : std::make_unique<TbcEDICOM>();
}

} // namespace qvn
