#include "Oproldof.h"

#include "DocumentoOfertaProveedor.h"
#include "MDOfProveedor.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/ParametrosListado.h>
#include <platform/ui/StdCtrls.h>

#include <memory>

namespace qvn {

const TMetaClass &TfOPROLDOF::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfOPROLDOF"), &TFormListadoDocumento::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfOPROLDOF::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfOPROLDOF::pbListarClick);
    return meta;
}

TfOPROLDOF::TfOPROLDOF(TComponent *AOwner) : TFormListadoDocumento(AOwner, QStringLiteral("fOPROLDOF"))
{
    SetCaption(QStringLiteral("Listado de Documento de Oferta"));
    SetClientSize(470, 260);
    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 290,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    pbListar->SetHint(QStringLiteral("Listar por impresora o visualizar en pantalla"));
    pbSalir->SetHint(QStringLiteral("Salir sin listar"));
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alClient);
    const int y = CrearRangos(panel, 300,
                              {
                                  {"Oferta", "Oferta", &DesdeOferta, &HastaOferta, 9},
                                  {"Proveedor", "Proveedor", &DesdeProveedor, &HastaProveedor, 9},
                                  {"Fecha", "Fecha", &DesdeFecha, &HastaFecha, 10},
                              });
    for (auto [edit, texto] : {std::pair{DesdeOferta, "0"},
                               {HastaOferta, "999999999"},
                               {DesdeProveedor, "0"},
                               {HastaProveedor, "999999999"}})
        edit->SetText(QLatin1String(texto));
    VisualizacionPrevia =
        Add<TCheckBox>(panel, QStringLiteral("VisualizacionPrevia"), TBounds{8, y + 4, 420, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Visualización Previa"));
            c.SetChecked(true);
        });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfOPROLDOF::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos(QStringLiteral("Oferta Proveedor"), {}, {});
    TParametrosListadoOfProveedor &P = ParametrosListadoOfProveedor;
    if (PonerRangos(P.NumeroOfertaDesde, P.NumeroOfertaHasta, P.ProveedorOfertaDesde, P.ProveedorOfertaHasta,
                    P.FechaOfertaDesde.ToQDate(), P.FechaOfertaHasta.ToQDate()))
        P.NumeroOfertaDesde = P.NumeroOfertaHasta = 0;
    if (ImpresionDirectaListado) {
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
}

bool TfOPROLDOF::RangoCorrecto()
{
    bool correcto = true;
    if (FormatoElegido().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
        correcto = false;
    }
    for (const auto &[edit, titulo] : {std::pair{DesdeOferta, "Desde Oferta"},
                                       {HastaOferta, "Hasta Oferta"},
                                       {DesdeProveedor, "Desde Proveedor"},
                                       {HastaProveedor, "Hasta Proveedor"}})
        if (!EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            return false;
    return EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde Fecha")) &&
           EsFechaValida(HastaFecha->Text(), QStringLiteral("Hasta Fecha")) && correcto;
}

TSeleccionOfertasProveedor TfOPROLDOF::Seleccion() const
{
    TSeleccionOfertasProveedor s;
    s.DesdeOferta = DesdeOferta->Text();
    s.HastaOferta = HastaOferta->Text();
    s.DesdeProveedor = DesdeProveedor->Text();
    s.HastaProveedor = HastaProveedor->Text();
    s.DesdeFecha = DesdeFecha->Text();
    s.HastaFecha = HastaFecha->Text();
    return s;
}

void TfOPROLDOF::pbListarClick(TComponent *)
{
    if (Listando() || !RangoCorrecto())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    const std::unique_ptr<TfGENELIMP> motor =
        MotorImpresion(EstructuraCabeceraOfertaProveedor(), EstructuraLineasOfertaProveedor(),
                       QStringLiteral("NumeroOferta"), FImpresoraIncondicional);
    if (!motor)
        return;
    TDocumentoOfertaProveedor documento(*motor->Temporal, *motor->LTemporal,
                                        FImpresoraIncondicional.startsWith(u"PDF"));
    documento.Cancelado = [] { return ListadoCancelado; };
    Imprimir(*motor, [&] { documento.RellenarOfertas(documento.SeleccionarOfertas(Seleccion())); });
}

void TfOPROLDOF::AlCerrar()
{
    ImpresionDirectaListado = false;
}

} // namespace qvn
