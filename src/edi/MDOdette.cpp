#include "MDOdette.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/RegistroModulos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/suite/SuiteTributaria.h>
#include <sales/DocumentosAlbaran.h>

namespace qvn {

TMDOdette *MDOdette = nullptr;

namespace {

// The implemented hooks of TMDOdetteExt, each between colons: none.
const QString ListaMetodosExtImplementadosOdette;

} // namespace

void RegistrarModulosEDI()
{
    RegistrarModuloDatos(QStringLiteral("TMDOdette"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDOdette(AOwner); });
    GanchosAlbaran().EnviarDocumentoGaiaNet = &TMDOdette::EnviarDocumentoGaiaNet;
}

const TMetaClass &TMDOdette::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDOdette"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDOdette::TMDOdette(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDOdette"));
    MDOdette = this;
    Parametros = new TQVNTable(this);
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARAODET"));
    FirmadorFacturae = [](const QString &Archivo, const QString &Huella, QString &Msg) {
        const TPoliticaFirma publicada = TbcFacturaE::PoliticaFacturae();
        TPoliticaFirma politica = publicada;
        politica.Identificador = LeerValorArchivoINI(
            QString(), SeccionConfiguracion, QStringLiteral("URLPoliticaFirmaFacturae"), publicada.Identificador);
        politica.Huella = LeerValorArchivoINI(QString(), SeccionConfiguracion,
                                              QStringLiteral("HashPoliticaFirmaFacturae"), publicada.Huella);
        return TbcFacturaE(ModuloDatos->AlmacenCertificados(), politica).FirmarFacturaE(Archivo, Huella, Msg);
    };
}

TMDOdette::~TMDOdette()
{
    if (MDOdette == this)
        MDOdette = nullptr;
}

bool TMDOdette::MetodoExtImplementado(const QString &NombreMetodo) const
{
    return ListaMetodosExtImplementadosOdette.contains(u':' + NombreMetodo + u':');
}

QString TMDOdette::EnviarDocumentoGaiaNet(const QString &, int, int, const QString &)
{
    return QStringLiteral("La plataforma GAIA NET no está disponible.");
}

} // namespace qvn
