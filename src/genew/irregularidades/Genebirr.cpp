#include <genew/irregularidades/Genebirr.h>

#include <genew/irregularidades/IrregularidadesGlobales.h>
#include <platform/ui/StdCtrls.h>

#include <QDateTime>

namespace qvn {

const TMetaClass &TfGENEBIRR::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEBIRR"), &TFormIrregularidades::StaticMetaClass());
    return meta;
}

TfGENEBIRR::TfGENEBIRR(TComponent *AOwner)
    : TFormIrregularidades(AOwner, QStringLiteral("fGENEBIRR"), QStringLiteral("Búsqueda de Irregularidades Globales"),
                           QStringLiteral("Informe de Búsqueda de Irregularidades Globales"))
{
    SetClientSize(420, 300);
    Grupo(QStringLiteral("Label3"), QStringLiteral("Procesos habituales"), QStringLiteral("navy"), 40);
    cbBuscarRegistrosDocumentacionElectronicaHuerfanos =
        Casilla(QStringLiteral("cbBuscarRegistrosDocumentacionElectronicaHuerfanos"),
                QStringLiteral("Buscar Registros de Documentación Electrónica Huérfanos"), 60);
    cbBuscarRegistrosObjetosBinariosHuerfanos =
        Casilla(QStringLiteral("cbBuscarRegistrosObjetosBinariosHuerfanos"),
                QStringLiteral("Buscar Registros de Objetos Binarios Huérfanos"), 80);
    cbBuscarSeriesSolapadas =
        Casilla(QStringLiteral("cbBuscarSeriesSolapadas"), QStringLiteral("Buscar Series Solapadas"), 100);
}

void TfGENEBIRR::EjecutarBusquedas()
{
    if (cbBuscarRegistrosDocumentacionElectronicaHuerfanos->Checked())
        BuscarRegistrosDocumentacionElectronicaHuerfanos();
    if (cbBuscarRegistrosObjetosBinariosHuerfanos->Checked())
        BuscarRegistrosObjetosBinariosHuerfanos();
    if (cbBuscarSeriesSolapadas->Checked())
        BuscarSeriesSolapadas();
}

void TfGENEBIRR::Huerfanos(const TAdjuntos &Adjuntos)
{
    TIrregularidadesGlobales Busqueda(ConexionEmpresa());
    Busqueda.MostrarEstado = [this](const QString &Texto) { MostrarEstado(Texto); };
    InformeGlobal.AgregarSeccion(
        Adjuntos.Textos.Titulo,
        Busqueda.ComprobarHuerfanos(Adjuntos, FechaDesde(), CorregirIrregularidades->Checked()));
    MostrarEstado({});
}

void TfGENEBIRR::BuscarRegistrosDocumentacionElectronicaHuerfanos()
{
    Huerfanos(AdjuntosDocumentacion());
}

void TfGENEBIRR::BuscarRegistrosObjetosBinariosHuerfanos()
{
    Huerfanos(AdjuntosObjetosBinarios());
}

void TfGENEBIRR::BuscarSeriesSolapadas()
{
    TIrregularidadesGlobales Busqueda(ConexionEmpresa());
    Busqueda.MostrarEstado = [this](const QString &Texto) { MostrarEstado(Texto); };
    InformeGlobal.AgregarSeccion(TextosSeriesSolapadas.Titulo, Busqueda.ComprobarSeriesSolapadas());
    MostrarEstado({});
}

} // namespace qvn
