#include "BusquedaRegistros.h"

#include "Genebusg.h"
#include "Genebusq.h"
#include "Genefilt.h"

#include <genew/core/CambioEmpresa.h>
#include <genew/core/ConexionesEmpresa.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/rtl/Textos.h>

#include <QCoreApplication>

namespace qvn {

TParamBuscar ParamBuscar;

namespace {

const QString kPorDefecto = QStringLiteral("PorDefecto=");
const QString kNoEncontrado = QStringLiteral("¡No ha sido posible encontrar el dato solicitado!");

// What the dialog gave back.
struct TRespuesta
{
    bool Aceptada = false;
    QString Lineas;
};

bool Aceptada(TModalResult Resultado)
{
    return Resultado == mrYes || Resultado == mrOk;
}

TRespuesta EjecutarClasica(const QString &NombreTabla, const QString &DatoABuscar, int IndiceBusqueda)
{
    CrearFormulariosBusqueda();
    TfGENEBUSQ &dialogo = *fGENEBUSQ;
    dialogo.NombreTabla = NombreTabla;
    dialogo.Filtro = ParamBuscar.Filtro;
    dialogo.CamposVisibles = ParamBuscar.CamposVisibles;
    dialogo.DatoABuscar->SetText(DatoABuscar);
    dialogo.IndiceBusqueda = IndiceBusqueda;
    dialogo.Resultado.clear();
    dialogo.SetModalResult(mrNone);
    const TModalResult resultado = dialogo.ShowModal();
    TRespuesta respuesta{Aceptada(resultado), dialogo.Resultado};
    dialogo.DatoABuscar->SetText({});
    return respuesta;
}

TRespuesta EjecutarGeneral(const QString &NombreTabla, const QString &Opciones)
{
    CrearFormulariosBusqueda();
    TfGENEBUSG &dialogo = *fGENEBUSG;
    dialogo.CamposVisibles = ParamBuscar.CamposVisibles;
    const QString lineas = dialogo.EjecutarBusquedaGeneral(NombreTabla, ParamBuscar.Filtro, Opciones);
    return {Aceptada(dialogo.ModalResult()), lineas};
}

QVariant ResultadoDeLineas(const QString &Lineas)
{
    QVariantList valores;
    if (!Lineas.isEmpty())
        for (const QString &linea : Lineas.split(CRLF))
            valores << (linea == u"NULL" ? QString() : linea);
    return valores;
}

int IndiceUsuario(const QString &NombreTabla, int IndiceBusqueda)
{
    if (!ModuloDatos || ParametrosAplicacion.DesactivarIndicesPorUsuarioEnBusquedas)
        return IndiceBusqueda;
    const int preferido = ModuloDatos->IndiceBusquedaUsuario(NombreTabla);
    return preferido != -1 ? preferido : IndiceBusqueda;
}

void VaciarPendiente()
{
    ParamBuscar.Filtro.clear();
    ParamBuscar.CamposVisibles.clear();
}

// The procedures as the data modules reach them.
class TBusquedaDatos : public IBusquedaDatos
{
public:
    QVariant BuscarDato(const QString &NombreTabla, int IndiceBusqueda, const QString &Opciones) override
    {
        return qvn::BuscarDato(NombreTabla, IndiceBusqueda, Opciones);
    }
    QVariant BuscarDatoConOpciones(const QString &NombreTabla, const QString &Opciones) override
    {
        return qvn::BuscarDatoConOpciones(NombreTabla, Opciones);
    }
    QVariant BuscarDatoFiltrado(const QString &NombreTabla, int IndiceBusqueda, const QString &Filtro,
                                const QString &Opciones) override
    {
        return qvn::BuscarDatoFiltrado(NombreTabla, IndiceBusqueda, Filtro, Opciones);
    }
    QVariant BuscarDatoFiltradoPorDefecto(const QString &NombreTabla, int IndiceBusqueda, const QString &Filtro,
                                          const QString &DatoPorDefecto, const QString &Opciones) override
    {
        return qvn::BuscarDatoFiltradoPorDefecto(NombreTabla, IndiceBusqueda, Filtro, DatoPorDefecto, Opciones);
    }
};

} // namespace

void CrearFormulariosBusqueda()
{
    static TBusquedaDatos busqueda;
    RegistrarBusquedaDatos(&busqueda);
    TComponent *dueno = &TApplicationRegistry::Instance();
    if (!fGENEBUSG && !ParametrosAplicacion.BusquedaClasicaActivada)
        fGENEBUSG = TForm::Create<TfGENEBUSG>(dueno);
    if (!fGENEBUSQ && ParametrosAplicacion.BusquedaClasicaActivada)
        fGENEBUSQ = TForm::Create<TfGENEBUSQ>(dueno);
    if (!fGENEFILT)
        fGENEFILT = TForm::Create<TfGENEFILT>(dueno);
}

QVariant BuscarDato(const QString &NombreTabla, int IndiceBusqueda, const QString &Opciones)
{
    if (NombreTabla.isEmpty())
        return {};
    const QString tabla = TModuloDatos::NombreTablaReal(NombreTabla);
    ParamBuscar.NombreTabla = tabla.left(255);
    ParamBuscar.IndiceBusqueda = IndiceUsuario(tabla, IndiceBusqueda);
    if (ParamBuscar.PosicionActual.contains(kPorDefecto))
        ParamBuscar.PosicionActual.remove(kPorDefecto);
    else
        ParamBuscar.PosicionActual.clear();
    ParamBuscar.CamposVisibles = ValorParametro(QStringLiteral("CamposVisibles"), Opciones);
    TRespuesta respuesta;
    if (ParametrosAplicacion.BusquedaClasicaActivada) {
        respuesta = EjecutarClasica(tabla, ParamBuscar.PosicionActual, ParamBuscar.IndiceBusqueda);
    } else {
        QString opciones = Opciones;
        if (!ParamBuscar.PosicionActual.isEmpty())
            opciones += QStringLiteral(",DatoABuscar=") + ParamBuscar.PosicionActual;
        respuesta = EjecutarGeneral(tabla, opciones);
    }
    // A start value serves one search only.
    ParamBuscar.PosicionActual.clear();
    VaciarPendiente();
    return respuesta.Aceptada ? ResultadoDeLineas(respuesta.Lineas) : QVariant();
}

QVariant BuscarDatoConOpciones(const QString &NombreTabla, const QString &Opciones)
{
    ParamBuscar.Filtro = ValorParametro(QStringLiteral("Filtro"), Opciones);
    ParamBuscar.CamposVisibles = ValorParametro(QStringLiteral("CamposVisibles"), Opciones);
    const QString porDefecto = ValorParametro(QStringLiteral("DatoABuscarPorDefecto"), Opciones);
    ParamBuscar.PosicionActual = porDefecto.isEmpty() ? QString() : kPorDefecto + porDefecto;
    const int indice = ValorParametroDef(QStringLiteral("IndiceBusqueda"), Opciones, QStringLiteral("0")).toInt();
    return BuscarDato(NombreTabla, indice, Opciones);
}

QVariant BuscarDatoFiltrado(const QString &NombreTabla, int IndiceBusqueda, const QString &Filtro,
                            const QString &Opciones)
{
    ParamBuscar.Filtro = Filtro;
    ParamBuscar.CamposVisibles = ValorParametro(QStringLiteral("CamposVisibles"), Opciones);
    return BuscarDato(NombreTabla, IndiceBusqueda, Opciones);
}

bool BuscarDatoFiltrado(const QString &NombreTabla, int IndiceBusqueda, const QString &Filtro, QVariantList &Valores)
{
    const QVariant resultado = BuscarDatoFiltrado(NombreTabla, IndiceBusqueda, Filtro, QString());
    if (resultado.isNull())
        return false;
    Valores = resultado.toList();
    return true;
}

QVariant BuscarDatoFiltradoPorDefecto(const QString &NombreTabla, int IndiceBusqueda, const QString &Filtro,
                                      const QString &DatoPorDefecto, const QString &Opciones)
{
    ParamBuscar.PosicionActual = kPorDefecto + DatoPorDefecto;
    return BuscarDatoFiltrado(NombreTabla, IndiceBusqueda, Filtro, Opciones);
}

QVariant BuscarDatoEnTabla(TQVNTable *Tabla, int IndiceBusqueda, const QString &Opciones)
{
    if (!Tabla)
        return {};
    const QString tabla = Tabla->TableName();
    ParamBuscar.IndiceBusqueda = IndiceUsuario(tabla, IndiceBusqueda);
    ParamBuscar.PosicionActual = ModuloDatos ? ModuloDatos->PosicionActual(Tabla) : QString();
    ParamBuscar.PosicionActual.chop(1);
    const TRespuesta respuesta = ParametrosAplicacion.BusquedaClasicaActivada
                                     ? EjecutarClasica(tabla, ParamBuscar.PosicionActual, ParamBuscar.IndiceBusqueda)
                                     : EjecutarGeneral(tabla, Opciones);
    ParamBuscar.PosicionActual.clear();
    VaciarPendiente();
    if (!respuesta.Aceptada)
        return {};
    const QVariant resultado = ResultadoDeLineas(respuesta.Lineas);
    if (!ParametrosAplicacion.BusquedaClasicaActivada && Opciones.contains(QLatin1String("Multiseleccion")))
        return resultado;
    QVariantList valores = resultado.toList();
    // A detail table is kept in range by its master: its last key value is left out.
    if (Tabla->MasterSource() && !valores.isEmpty())
        valores.removeLast();
    if (!valores.isEmpty() && valores.size() <= Tabla->FieldCount() && EsCampoHora(Tabla->Fields(valores.size() - 1)))
        valores.removeLast();
    try {
        Tabla->FindKey(valores);
    } catch (const std::exception &) {
        MensajeAviso(kNoEncontrado);
    }
    return resultado;
}

QVariant BuscarDatoEnTablaFiltrado(TQVNTable *Tabla, int IndiceBusqueda, const QString &Filtro, const QString &Opciones)
{
    ParamBuscar.Filtro = Filtro;
    ParamBuscar.CamposVisibles.clear();
    return BuscarDatoEnTabla(Tabla, IndiceBusqueda, Opciones);
}

QVariant BuscarDatoEnQuery(TQVNQuery *Query, int, const QString &Opciones)
{
    if (!Query)
        return {};
    const QString tabla = TablaDeSentencia(Query->SQL());
    TRespuesta respuesta;
    if (ParametrosAplicacion.BusquedaClasicaActivada) {
        ParamBuscar.Filtro.clear();
        ParamBuscar.CamposVisibles.clear();
        respuesta = EjecutarClasica(tabla, {}, 0);
    } else {
        ParamBuscar.CamposVisibles.clear();
        respuesta = EjecutarGeneral(tabla, Opciones);
    }
    VaciarPendiente();
    if (!respuesta.Aceptada)
        return {};
    const QVariant resultado = ResultadoDeLineas(respuesta.Lineas);
    const QVariantList valores = resultado.toList();
    if (!valores.isEmpty() && valores.size() <= 4 && ModuloDatos) {
        try {
            Query->Locate(ModuloDatos->NombreCamposIndice(tabla), valores.size() == 1 ? valores[0] : QVariant(valores));
        } catch (const std::exception &) {
            MensajeAviso(kNoEncontrado);
        }
    }
    return resultado;
}

void CambioEmpresa()
{
    const QVariant resultado = BuscarDato(QStringLiteral("EMPRESA"), 0, {});
    if (resultado.isNull() || resultado.toList().isEmpty()) {
        SesionAplicacion.CodigoEmpresa = 0;
        return;
    }
    SesionAplicacion.CodigoEmpresa = resultado.toList().first().toInt();
    ActivarEmpresaOK(SesionAplicacion.CodigoEmpresa,
                     GetFullAPPLICATIONNAME({}, QCoreApplication::applicationFilePath()),
                     SesionAplicacion.CodigoUsuario);
}

} // namespace qvn
