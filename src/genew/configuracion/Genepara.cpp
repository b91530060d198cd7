#include "Genepara.h"

#include "ConfiguracionPersonal.h"
#include "ParametrosGenerales.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/DataSource.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFontDialog>

namespace qvn {

std::function<void()> LimpiarContextoIA;

namespace {

// Kinds of control: 'E' edit, 'L' list keeping any text, 'M' memo, 'C' check
// box ("SI"/"NO"), 'K' currency lookup, 'R' INI record, 'G' group title, '|'
// the next column; a lower-case kind shares the previous row.
struct TControlParametro
{
    const char *Pestana;
    const char *Campo;
    const char *Titulo;
    char Tipo;
    const char *Opciones = ""; // "|"-separated
};

constexpr char kSiNo[] = "SI|NO";
constexpr char kTiposIVA[] = "0|1|2|3|4|5";
constexpr char kNumeroDtos[] = "0|1|2|3";

constexpr TControlParametro ControlesParametros[] = {
    {"General", "CaracterSeparadorASCII", "Carácter Separador ASCII", 'E'},
    {"General", "CaracterSeparadorCRLF", "Carácter Separador CRLF", 'E'},
    {"General", "SolicitarCamposUsuario", "Solicitar Campos de Usuario", 'L', kSiNo},
    {"General", "PlantillaNumericaStd", "Formato Plantilla Numérica por Defecto", 'L',
     "#,###.##|#,###.####|#.##|0.##|Ninguna"},
    {"General", "ListarRestricciones", "Listar Restricciones en Informes", 'L', kSiNo},
    {"General", "ValidarEntidadSucursal", "Validar Entidad-Sucursal", 'L', kSiNo},
    {"General", "CalendarioDiasFestivos", "Calendario de Días Festivos", 'M'},
    {"Empresa", "RazonSocial", "Razón Social", 'E'},
    {"Empresa", "Direccion", "Dirección", 'E'},
    {"Empresa", "CodigoPostal", "Población", 'E'},
    {"Empresa", "Poblacion", "", 'e'},
    {"Empresa", "Provincia", "Provincia ", 'E'},
    {"Empresa", "Telefono", "Teléfono/FAX", 'E'},
    {"Empresa", "FAX", "", 'e'},
    {"Empresa", "CIF", "CIF", 'E'},
    {"Empresa", "CodigoPlaza", "Código Plaza", 'E'},
    {"Empresa", "", "", '|'},
    {"Empresa", "CodigoProvincia", "Código Provincia", 'E'},
    {"Empresa", "NombreRepresentante", "Nombre Representante", 'E'},
    {"Empresa", "CIFRepresentante", "CIF Representante", 'E'},
    {"Empresa", "TituloRepresentante", "Título Representante", 'E'},
    {"Empresa", "PersonaContacto", "Persona de Contacto", 'E'},
    {"Empresa", "DatosRegistroMercantil", "Datos Registro Mercantil", 'E'},
    {"Empresa", "DirecCorreoElectronico", "Dirección de Correo Electrónico", 'E'},
    {"Empresa", "CodigoEpigrafe", "Código Epígrafe", 'E'},
    {"Tipos IVA", "IVA1", "Tipo IVA 1", 'E'},
    {"Tipos IVA", "IVA2", "Tipo IVA 2", 'E'},
    {"Tipos IVA", "IVA3", "Tipo IVA 3", 'E'},
    {"Tipos IVA", "IVA4", "Tipo IVA 4", 'E'},
    {"Tipos IVA", "IVA5", "Tipo IVA 5", 'E'},
    {"Tipos IVA", "", "", '|'},
    {"Tipos IVA", "Recargo1", "Tipo Recargo Equivalencia 1", 'E'},
    {"Tipos IVA", "Recargo2", "Tipo Recargo Equivalencia 2", 'E'},
    {"Tipos IVA", "Recargo3", "Tipo Recargo Equivalencia 3", 'E'},
    {"Tipos IVA", "Recargo4", "Tipo Recargo Equivalencia 4", 'E'},
    {"Tipos IVA", "Recargo5", "Tipo Recargo Equivalencia 5", 'E'},
    {"Impresoras", "MargenIzquierdoImpresora", "Márgen Izquierdo (mm)", 'E'},
    {"Impresoras", "TipoCombinacionTramas", "Combinación de Tramas", 'L', "Standard|Basica|Combinada|Blanco y Negro"},
    {"Impresoras", "SolicitarDialogoImpresora", "Solicitar Diálogo con Impresora", 'L', kSiNo},
    {"Impresoras", "FmtVisualizacionPrevia", "Formato de Visualización Previa", 'L',
     "Normal|Pagina Completa|Ancho Ajustado"},
    {"Impresoras", "TipoLetraListados", "Tipo de Letra en Listados", 'L', "Por Defecto"},
    {"Impresoras", "FCompresionListados", "Factor de Compresión en Listados: Para el Formato", 'E'},
    {"Impresoras", "FCompresionTLetraListados", "Factor de Compresión en Listados: Para el Tipo de Letra", 'E'},
    {"Impresoras", "PrevisualizacionSinRegla", "Visualización Previa Sin Regla", 'L', kSiNo},
    {"Impresoras", "ControlImpresionGeneral",
     "Tipo de Control de Impresión (para impresión o eliminación de documentos)", 'L',
     "Ninguno|Advertencia|Bloqueo|Advertencia solo para Eliminar|Bloqueo solo para Eliminar|Por Impreso "
     "(Advertencia)|Por Impreso (Bloqueo)|Por Impreso (Advertencia solo para Eliminar)|Por Impreso (Bloqueo solo "
     "para Eliminar)"},
    {"Impresoras", "ResolucionImpresosPDF", "Resolución de Impresos en PDF", 'L', "150|300|600"},
    {"Ventas", "DtosCascadaVenta", "Descuentos en Cascada", 'L', kSiNo},
    {"Ventas", "IVARgoFinanciacionVenta", "IVA Recargo Financiación", 'L', kSiNo},
    {"Ventas", "TipoIVAPortesVenta", "Tipo IVA Portes", 'L', kTiposIVA},
    {"Ventas", "PrioridadDtosLineaVenta", "Prioridad Descuentos de Línea", 'L', "Cliente|Articulo"},
    {"Ventas", "NumeroDtosLineaVenta", "Nº Descuentos de Línea ", 'L', kNumeroDtos},
    {"Ventas", "IncorporarDAmpliadaVenta", "Incorporar Descripción Ampliada", 'L', kSiNo},
    {"Ventas", "TipoPortesVenta", "Tipo Portes", 'L', "Debidos|Pagados|En Factura"},
    {"Ventas", "", "", '|'},
    {"Ventas", "PortesPagadosDesdeVenta", "Portes Pagados Desde", 'E'},
    {"Ventas", "IncluirPortesEnDtosVenta", "Incluir Portes en Descuentos", 'L', kSiNo},
    {"Ventas", "TarifaEnMonedaOriginal", "Tarifa en Moneda Original", 'L', kSiNo},
    {"Ventas", "TipoComision", "Tipo de Comisión", 'L', "Porcentaje|Importe por Cantidad|Importe Fijo"},
    {"Ventas", "CantidadUdAltVenta", "Cantidad en Unidad Alternativa", 'L', kSiNo},
    {"Ventas", "UdAltVentaEnPedido", "Unidad Alternativa de Venta en Pedido", 'L', kSiNo},
    {"Compras", "DtosCascadaCompra", "Descuentos en Cascada", 'L', kSiNo},
    {"Compras", "IVARgoFinanciacionCompra", "IVA Recargo Financiación", 'L', kSiNo},
    {"Compras", "TipoIVAPortesCompra", "Tipo IVA Portes", 'L', kTiposIVA},
    {"Compras", "PrioridadDtosLineaCompra", "Prioridad Descuentos de Línea", 'L', "Proveedor|Articulo"},
    {"Compras", "NumeroDtosLineaCompra", "Nº Descuentos de Línea ", 'L', kNumeroDtos},
    {"Compras", "IncorporarDAmpliadaCompra", "Incorporar Descripción Ampliada", 'L', kSiNo},
    {"Compras", "CantidadUdAltCompra", "Cantidad en Unidad Alternativa", 'L', kSiNo},
    {"Internacional", "CodigoMonedaBase", "Moneda Base", 'K'},
    {"Internacional", "CodigoMonedaEuro", "Moneda Euro", 'K'},
    {"Internacional", "TipoCambioInvertido", "Tipo de Cambio Invertido", 'L', kSiNo},
    {"Internacional", "Idiomas", "Idiomas", 'M'},
    {"Intrastat", "", "Datos del Tercero Declarante", 'G'},
    {"Intrastat", "NombreTercero", "Nombre", 'E'},
    {"Intrastat", "CIFTercero", "CIF", 'E'},
    {"Intrastat", "DireccionTercero", "Dirección", 'E'},
    {"Intrastat", "CodigoPostalTercero", "Población", 'E'},
    {"Intrastat", "PoblacionTercero", "", 'e'},
    {"Intrastat", "ProvinciaTercero", "Provincia ", 'E'},
    {"Intrastat", "IntrastatActivado", "Intrastat Activado", 'C'},
    {"Intrastat", "", "", '|'},
    {"Intrastat", "", "Datos de la Oficina de Intrastat", 'G'},
    {"Intrastat", "NombreOfIntrastat", "Nombre", 'E'},
    {"Intrastat", "CodigoOfIntrastat", "Código Oficina", 'E'},
    {"Intrastat", "DireccionOfIntrastat", "Dirección", 'E'},
    {"Intrastat", "CodigoPostalOfIntrastat", "Población", 'E'},
    {"Intrastat", "PoblacionOfIntrastat", "", 'e'},
    {"Intrastat", "ProvinciaOfIntrastat", "Provincia ", 'E'},
    {"G.Análisis", "PerfilesCategoriasGA", "Perfiles de Categorías de Grupos de Análisis", 'M'},
    {"Plantillas", "PlantillaNumericaExt", "Plantilla Numérica Extendida", 'M'},
    {"E-Mail", "CfgCorreoElectronico", "Configuración", 'R'},
    {"E-Mail", "TextoEMailEnvioDocs", "Texto de mensajes de correo electrónico para Envío de Documentos", 'M'},
    {"Certificados", "TipoUbicacionCertificado", "Tipo de Ubicación del Certificado", 'L', "Interna|Externa"},
    {"Certificados", "HuellaDigitalCertificado", "Huella Digital del Certificado de Firma Electrónica", 'E'},
    {"Certificados", "PosicionCertificadoFirma", "Posición de la Imágen de Firma (x1,y1,x2,y2)", 'E'},
    {"Certificados", "HuellaDigitalCertifSII", "Huella Digital del Certificado para Organismo Tributario", 'E'},
    {"Certificados", "ModoAplicHuellaDigital", "Modo de Aplicación de Firma Electrónica", 'L',
     "Factura|Nomina|Factura-E|TBAI|Factura,Nomina|Factura,Factura-E|Factura,TBAI|Nomina,Factura-E|Nomina,TBAI|"
     "Factura-E,TBAI|Factura,Nomina,Factura-E|Factura,Factura-E,TBAI|Factura,Nomina,TBAI|Nomina,Factura-E,TBAI|"
     "Factura,Nomina,Factura-E,TBAI"},
    {"Certificados", "HuellaDigitalCertifTrans", "Huella Digital del Certificado para Transportes", 'E'},
    {"Web", "RangoOfertasWebDesde", "Rango de Numeración de Ofertas Web", 'E'},
    {"Web", "RangoOfertasWebHasta", "", 'e'},
    {"Web", "RangoClientesWebDesde", "Rango de Numeración de Clientes Web", 'E'},
    {"Web", "RangoClientesWebHasta", "", 'e'},
    {"Web", "RangoClientesPWebDesde", "Rango de Numeración de Clientes Potenciales Web", 'E'},
    {"Web", "RangoClientesPWebHasta", "", 'e'},
    {"Márgenes", "MargenBeneficioManoObra", "% Margen Beneficio en Mano de Obra", 'E'},
    {"Márgenes", "MargenBeneficioMaterial", "% Margen Beneficio en Materiales", 'E'},
    {"Márgenes", "MargenBeneficioExternos", "% Margen Beneficio en Trabajos externos", 'E'},
    {"Márgenes", "ModoMargenBeneficio", "Modo de uso de los Márgenes de Beneficio en Ofertas", 'L', "|Simple|Tabla"},
    {"IAG", "CfgIAG", "Configuración", 'R'},
};

constexpr const char *Pestanas[] = {"General", "Empresa",       "Tipos IVA", "Impresoras", "Ventas",
                                    "Compras", "Internacional", "Intrastat", "G.Análisis", "Plantillas",
                                    "E-Mail",  "Certificados",  "Web",       "Márgenes",   "IAG"};

const QString kHintRegistroINI = QStringLiteral("Haga doble click o pulse F2 para editar los valores de configuración");
constexpr int kAlto = 24;

// A caption as a component name: letters and digits, accents dropped.
QString NombreComponente(const QString &Texto)
{
    QString nombre;
    for (const QChar c : Texto.normalized(QString::NormalizationForm_D))
        if (c.unicode() < 128 && c.isLetterOrNumber())
            nombre += c;
    return nombre;
}

QStringList Opciones(const char *Texto)
{
    return QString::fromUtf8(Texto).split(u'|');
}

} // namespace

const TMetaClass &TfGENEPARA::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENEPARA"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfGENEPARA::FormCreate)
            .Method(QStringLiteral("pbGrabarClick"), &TfGENEPARA::pbGrabarClick)
            .Method(QStringLiteral("pbCancelarClick"), &TfGENEPARA::pbCancelarClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfGENEPARA::BuscarDatosDBEdit)
            .Method(QStringLiteral("EditTipoLetraListadosDblClick"), &TfGENEPARA::EditTipoLetraListadosDblClick)
            .Method(QStringLiteral("EditModoMargenBeneficioClick"), &TfGENEPARA::EditModoMargenBeneficioClick)
            .Method(QStringLiteral("pbLimpiar_ContextoClick"), &TfGENEPARA::pbLimpiar_ContextoClick)
            .Method(QStringLiteral("AsignarlasPlantillasporDefecto1Click"),
                    &TfGENEPARA::AsignarlasPlantillasporDefecto1Click);
    return meta;
}

TfGENEPARA::TfGENEPARA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEPARA"))
{
    SetCaption(QStringLiteral("Parámetros Globales"));
    // A window of the program's own, inside the main window as every program is.
    SetFormStyle(TFormStyle::fsMDIChild);
    SetClientSize(744, 397);
    SetKeyPreview(true);
    SetBorderStyle(TFormBorderStyle::bsSingle);

    DataSource1 = Add<TDataSource>(QStringLiteral("DataSource1"), [](TDataSource &d) {
        if (ModuloDatos)
            d.SetDataSet(ModuloDatos->ParamGenerales);
    });

    PanelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(41); });
    pbGrabar = Add<TButton>(PanelControl, QStringLiteral("pbGrabar"), {576, 8, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Grabar"));
        b.SetHint(QStringLiteral("Grabar los datos en el registro"));
        b.SetOnClick([this](TComponent *Sender) { pbGrabarClick(Sender); });
    });
    pbCancelar = Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {660, 8, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetHint(QStringLiteral("Abandonar sin grabar los datos en el registro"));
        b.SetCancel(true);
        b.SetOnClick([this](TComponent *Sender) { pbCancelarClick(Sender); });
    });

    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alClient);
    for (const char *titulo : Pestanas)
        Add<TTabSheet>(PageControl1, QStringLiteral("Tab") + NombreComponente(QString::fromUtf8(titulo)),
                       TAlign::alClient, [&](TTabSheet &t) { t.SetCaption(QString::fromUtf8(titulo)); });

    // Each tab's rows from the table, in one column or two.
    QString pestanaActual;
    int fila = 0;
    int columna = 0;
    bool dosColumnas = false;
    const auto tieneColumnas = [](const QString &Pestana) {
        for (const TControlParametro &c : ControlesParametros)
            if (c.Tipo == '|' && QString::fromUtf8(c.Pestana) == Pestana)
                return true;
        return false;
    };
    for (const TControlParametro &c : ControlesParametros) {
        const QString pestana = QString::fromUtf8(c.Pestana);
        if (pestana != pestanaActual) {
            pestanaActual = pestana;
            fila = columna = 0;
            dosColumnas = tieneColumnas(pestana);
        }
        if (c.Tipo == '|') {
            ++columna;
            fila = 0;
            continue;
        }
        TTabSheet *tab = Pestana(pestana);
        const QString campo = QString::fromUtf8(c.Campo);
        const int x = 8 + columna * 368;
        const int anchoEtiqueta = dosColumnas ? 184 : 384;
        const int anchoControl = dosColumnas ? 172 : 336;
        const bool mismaFila = c.Tipo >= 'a' && c.Tipo <= 'z';
        if (mismaFila)
            --fila;
        const int y = 8 + fila * kAlto;
        if (!mismaFila && c.Tipo != 'R' && c.Tipo != 'M')
            Add<TLabel>(tab,
                        QStringLiteral("Label") +
                            (campo.isEmpty() ? NombreComponente(pestana) + QString::number(columna) : campo),
                        {x, y + 3, c.Tipo == 'G' ? anchoEtiqueta + 4 + anchoControl : anchoEtiqueta, 16},
                        [&](TLabel &l) {
                            l.SetCaption(QString::fromUtf8(c.Titulo));
                            l.SetHint(l.Caption()); // the whole of a caption the column cuts
                            if (c.Tipo == 'G') {
                                QFont f = l.font();
                                f.setBold(true);
                                l.setFont(f);
                            }
                        });
        const int xControl = x + anchoEtiqueta + 4 + (mismaFila ? anchoControl / 3 + 4 : 0);
        // A row shared by two boxes: a narrow first one.
        const bool estrecho = mismaFila || (c.Tipo == 'E' && (campo.startsWith(u"CodigoPostal") ||
                                                              campo == u"Telefono" || campo.startsWith(u"Rango")));
        const TBounds limites{xControl, y, estrecho ? anchoControl / 3 : anchoControl, 21};
        const QString nombre = QStringLiteral("Edit") + campo;
        const auto enlazar = [&](auto &control) {
            control.SetDataSource(DataSource1);
            control.SetDataField(campo);
        };
        switch (std::tolower(static_cast<unsigned char>(c.Tipo))) {
        case 'e':
            Add<TDBEdit>(tab, nombre, limites, enlazar);
            break;
        case 'l':
            Add<TDBComboBox>(tab, nombre, limites, [&](TDBComboBox &l) {
                enlazar(l);
                l.SetItems(Opciones(c.Opciones));
            });
            break;
        case 'c':
            Add<TDBCheckBox>(tab, nombre, limites, [&](TDBCheckBox &k) {
                enlazar(k);
                k.SetValueChecked(QStringLiteral("SI"));
                k.SetValueUnchecked(QStringLiteral("NO"));
            });
            break;
        case 'k':
            Add<TDBLookupComboBox>(tab, nombre, limites, [&](TDBLookupComboBox &k) {
                enlazar(k);
                if (ModuloDatos)
                    k.SetListSource(ModuloDatos->DSMoneda);
                k.SetKeyField(QStringLiteral("Codigo"));
                k.SetListField(QStringLiteral("Descripcion"));
            });
            break;
        case 'm':
        case 'r': {
            // A memo takes the rest of the tab, shared with the tab's other memo.
            const int memos = pestana == u"E-Mail" ? 2 : 1;
            const int alto = (memos == 2 ? 140 : 280 - y);
            const int yMemo = pestana == u"E-Mail" && c.Tipo == 'M' ? 8 + 160 : y;
            Add<TLabel>(tab, QStringLiteral("Label") + campo, {8, yMemo, 720, 16},
                        [&](TLabel &l) { l.SetCaption(QString::fromUtf8(c.Titulo)); });
            const TBounds area{8, yMemo + 18, 720, alto - 18};
            if (c.Tipo == 'R') {
                auto *registro = Add<TMemo>(tab, nombre, area, [&](TMemo &m) {
                    m.SetReadOnly(true);
                    m.SetHint(kHintRegistroINI);
                });
                registro->viewport()->installEventFilter(this);
                (campo == u"CfgIAG" ? EditCfgIAG : EditCfgCorreoElectronico) = registro;
            } else {
                Add<TDBMemo>(tab, nombre, area, enlazar);
            }
            fila += 12;
            break;
        }
        default:
            break;
        }
        ++fila;
    }

    EditOrganismoTributario = Add<TComboBox>(
        Pestana(QStringLiteral("General")), QStringLiteral("EditOrganismoTributario"),
        {396, 8 + 12 * kAlto + 4, 336, 21}, [](TComboBox &l) {
            l.SetItems({QStringLiteral("Araba"), QStringLiteral("Bizkaia-240"), QStringLiteral("Bizkaia-240 (T)"),
                        QStringLiteral("Bizkaia-140"), QStringLiteral("Bizkaia-140 (T)"), QStringLiteral("Gipuzkoa"),
                        QStringLiteral("AEAT"), QStringLiteral("SDH"), QString()});
        });
    Add<TLabel>(Pestana(QStringLiteral("General")), QStringLiteral("LabelOrganismoTributario"),
                {8, 8 + 12 * kAlto + 7, 384, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Organismo Tributario")); });

    EditTipoLetraListados = dynamic_cast<TDBComboBox *>(FindComponent(QStringLiteral("EditTipoLetraListados")));
    EditTipoLetraListados->SetHint(
        QStringLiteral("Haga doble clic para acceder al diálogo de tipos de letra disponibles"));
    EditTipoLetraListados->lineEdit()->installEventFilter(this);
    EditModoMargenBeneficio = dynamic_cast<TDBComboBox *>(FindComponent(QStringLiteral("EditModoMargenBeneficio")));
    QObject::connect(EditModoMargenBeneficio, &QComboBox::currentTextChanged, this,
                     [this] { EditModoMargenBeneficioClick(EditModoMargenBeneficio); });
    EditMargenBeneficioManoObra = dynamic_cast<TDBEdit *>(FindComponent(QStringLiteral("EditMargenBeneficioManoObra")));
    EditMargenBeneficioMaterial = dynamic_cast<TDBEdit *>(FindComponent(QStringLiteral("EditMargenBeneficioMaterial")));
    EditMargenBeneficioExternos = dynamic_cast<TDBEdit *>(FindComponent(QStringLiteral("EditMargenBeneficioExternos")));

    EditPlantillaNumericaExt = dynamic_cast<TDBMemo *>(FindComponent(QStringLiteral("EditPlantillaNumericaExt")));
    EditPlantillaNumericaExt->SetHint(QStringLiteral("Pulse el botón derecho para modificar las plantillas"));
    PopupPlantillas = Add<TPopupMenu>(QStringLiteral("PopupPlantillas"));
    const char *plantillas[] = {"Cantidades", "Precios", "Importes", "Porcentajes", "Coeficientes"};
    for (int i = 1; i <= 5; ++i) {
        auto *item = Add<TMenuItem>(QStringLiteral("ConfigurarPlantillaNumrica") + QString::number(i) + u'1');
        item->SetCaption(QStringLiteral("Configurar Plantilla Numérica ") + QString::number(i) + QStringLiteral(" (") +
                         QString::fromLatin1(plantillas[i - 1]) + u')');
        item->SetOnClick([this, i](TComponent *) { ConfigurarPlantilla(i); });
        PopupPlantillas->Add(item);
    }
    auto *separador = Add<TMenuItem>(QStringLiteral("N1"));
    separador->SetCaption(QStringLiteral("-"));
    PopupPlantillas->Add(separador);
    auto *defecto = Add<TMenuItem>(QStringLiteral("AsignarlasPlantillasporDefecto1"));
    defecto->SetCaption(QStringLiteral("Asignar las Plantillas por Defecto"));
    defecto->SetOnClick([this](TComponent *Sender) { AsignarlasPlantillasporDefecto1Click(Sender); });
    PopupPlantillas->Add(defecto);
    EditPlantillaNumericaExt->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(EditPlantillaNumericaExt, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupPlantillas->SetPopupComponent(EditPlantillaNumericaExt);
        const QPoint global = EditPlantillaNumericaExt->mapToGlobal(p);
        PopupPlantillas->Popup(global.x(), global.y());
    });

    pbLimpiar_Contexto = Add<TButton>(Pestana(QStringLiteral("IAG")), QStringLiteral("pbLimpiar_Contexto"),
                                      {8, 296, 280, 25}, [this](TButton &b) {
                                          b.SetCaption(QStringLiteral("&Limpiar Contexto de Conversaciones"));
                                          b.SetOnClick([this](TComponent *Sender) { pbLimpiar_ContextoClick(Sender); });
                                      });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

bool TfGENEPARA::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonDblClick) {
        if (Watched == EditTipoLetraListados->lineEdit()) {
            EditTipoLetraListadosDblClick(EditTipoLetraListados);
            return true;
        }
        for (TMemo *registro : {EditCfgCorreoElectronico, EditCfgIAG})
            if (Watched == registro->viewport()) {
                BuscarDatosDBEdit(registro);
                return true;
            }
    }
    return TForm::eventFilter(Watched, Event);
}

TTabSheet *TfGENEPARA::Pestana(const QString &Titulo) const
{
    for (int i = 0; i < PageControl1->PageCount(); ++i)
        if (PageControl1->Pages(i)->Caption() == Titulo)
            return PageControl1->Pages(i);
    return nullptr;
}

void TfGENEPARA::FormCreate(TComponent *)
{
    SetFormDimensionStd(this, QStringLiteral("Design,NoSizeable"));
    if (!AbrirTablasForm(this) || !ModuloDatos)
        return;
    TQVNTable *tabla = ModuloDatos->ParamGenerales;
    try {
        if (!tabla->Active())
            tabla->Open();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible abrir la tabla PARAGENE!"));
        return;
    }
    if (TModuloDatos::EsTablaVacia(tabla)) {
        tabla->Append();
        for (const auto &[campo, valor] : ValoresDefectoParamGenerales(SesionAplicacion.PlantillaNumerica))
            if (TField *f = tabla->FindField(campo))
                f->SetValue(valor);
        tabla->Post();
    }
    EditModoMargenBeneficioClick(EditModoMargenBeneficio);
    EditOrganismoTributario->SetText(ModuloDatos->CampoParamGenerales(QStringLiteral("OrganismoTributario")));
    EditOrganismoTributario->setEnabled(ParametrosAplicacion.ModoDemo.contains(QLatin1String("TicketBAIDemo")));
    MostrarRegistrosINI();
    SetActiveControl(pbGrabar);
    PageControl1->SetActivePage(Pestana(QStringLiteral("General")));
}

void TfGENEPARA::MostrarRegistrosINI()
{
    if (!ModuloDatos)
        return;
    for (const TRegistroINIParametros *registro : {&RegistroCorreoParametros(), &RegistroIAGParametros()})
        (registro == &RegistroIAGParametros() ? EditCfgIAG : EditCfgCorreoElectronico)
            ->SetText(
                EnmascararSecretos(RegistroINIConClaves(*registro, ModuloDatos->CampoParamGenerales(registro->Campo)),
                                   registro->Secretos));
}

void TfGENEPARA::EditModoMargenBeneficioClick(TComponent *)
{
    const bool simple = EditModoMargenBeneficio->Text() == u"Simple";
    for (TDBEdit *margen : {EditMargenBeneficioManoObra, EditMargenBeneficioMaterial, EditMargenBeneficioExternos})
        margen->setEnabled(simple);
}

bool TfGENEPARA::Editar()
{
    TDataSet *tabla = DataSource1->DataSet();
    if (!tabla)
        return false;
    if (tabla->State() == TDataSetState::dsEdit || tabla->State() == TDataSetState::dsInsert)
        return true;
    try {
        tabla->Edit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TfGENEPARA::pbGrabarClick(TComponent *)
{
    TDataSet *tabla = DataSource1->DataSet();
    if (!tabla || !ModuloDatos)
        return;
    if (QWidget *activo = focusWidget())
        activo->clearFocus(); // the focused box writes what was typed
    const QString error =
        ErrorResolucionImpresosPDF(tabla->FieldByName(QStringLiteral("ResolucionImpresosPDF"))->Value());
    if (!error.isEmpty()) {
        MensajeAviso(error);
        return;
    }
    // Mail settings that could not send are told now, not at the first mail.
    const QStringList erroresCorreo =
        ErroresCorreoParametros(tabla->FieldByName(RegistroCorreoParametros().Campo)->AsString());
    if (!erroresCorreo.isEmpty()) {
        PageControl1->SetActivePage(Pestana(QStringLiteral("E-Mail")));
        MensajeAviso(QStringLiteral("¡La configuración de correo electrónico no es correcta!\n") +
                     erroresCorreo.join(u'\n'));
        return;
    }
    const bool demo = ParametrosAplicacion.ModoDemo.contains(QLatin1String("TicketBAIDemo"));
    if (demo && Editar())
        ModuloDatos->OrganismoTributarioDemo = EditOrganismoTributario->Text();
    try {
        if (tabla->State() == TDataSetState::dsEdit || tabla->State() == TDataSetState::dsInsert)
            tabla->Post();
    } catch (const std::exception &) {
        ModuloDatos->OrganismoTributarioDemo.clear();
        MensajeAviso(QStringLiteral("¡Imposible grabar el registro!"));
        return;
    }
    SesionAplicacion.PlantillaNumerica =
        PlantillaNumericaEstandar(ModuloDatos->CampoParamGenerales(QStringLiteral("PlantillaNumericaStd")));
    if (TForm *principal = Application().MainForm())
        EjecutarMetodo(principal, QStringLiteral("SetOpcionesMenu"), this);
    if (demo)
        ModuloDatos->OrganismoTributarioDemo.clear();

    if (!ReiniciarSiSeDesea(
            QStringLiteral("Para hacer efectivos los cambios realizados puede ser necesario reiniciar la "
                           "aplicación. ¿Desea hacerlo ahora?")))
        Close();
}

void TfGENEPARA::pbCancelarClick(TComponent *)
{
    if (TDataSet *tabla = DataSource1->DataSet();
        tabla && (tabla->State() == TDataSetState::dsEdit || tabla->State() == TDataSetState::dsInsert))
        tabla->Cancel();
    Close();
}

void TfGENEPARA::FormClose(TComponent *, TCloseAction &Action)
{
    if (TDataSet *tabla = DataSource1->DataSet(); tabla && tabla->State() == TDataSetState::dsBrowse)
        TModuloDatos::RefrescarTabla(tabla);
    Action = TCloseAction::caFree;
}

void TfGENEPARA::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfGENEPARA::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

void TfGENEPARA::EditarRegistroINI(const TRegistroINIParametros &Registro)
{
    if (!ModuloDatos || !Editar())
        return;
    TField *campo = DataSource1->DataSet()->FieldByName(Registro.Campo);
    const QString guardado = campo->AsString();
    const QString editado = ModuloDatos->EditarRegistroINI(
        Registro.LineasDefecto, EnmascararSecretos(guardado, Registro.Secretos), QStringLiteral("Instrucciones"),
        QStringLiteral("Campo;Valor"), Registro.Opciones, QStringLiteral("Formato=0,0,450,0"));
    campo->SetAsString(RestaurarSecretos(editado, guardado, Registro.Secretos));
    MostrarRegistrosINI();
}

void TfGENEPARA::BuscarDatosDBEdit(TComponent *Sender)
{
    // A double-click names its memo; F2 comes from the form with the memo focused.
    QWidget *activo = dynamic_cast<QWidget *>(Sender);
    if (activo != EditCfgCorreoElectronico && activo != EditCfgIAG)
        activo = focusWidget();
    if (activo == EditCfgCorreoElectronico)
        EditarRegistroINI(RegistroCorreoParametros());
    else if (activo == EditCfgIAG)
        EditarRegistroINI(RegistroIAGParametros());
}

void TfGENEPARA::EditTipoLetraListadosDblClick(TComponent *)
{
    if (!Editar())
        return;
    bool aceptado = false;
    const QFont fuente = QFontDialog::getFont(&aceptado, QFont(EditTipoLetraListados->Text()), this);
    if (aceptado)
        DataSource1->DataSet()->FieldByName(QStringLiteral("TipoLetraListados"))->SetAsString(fuente.family());
}

void TfGENEPARA::pbLimpiar_ContextoClick(TComponent *)
{
    if (!LimpiarContextoIA) {
        MensajeInformacion(QStringLiteral("El asistente de IA no está disponible en esta instalación."));
        return;
    }
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(
        QStringLiteral("Esta acción limpiará todo el contexto de conversaciones de la IA. ¿Desea continuar?"),
        QStringLiteral("NO"), respuesta);
    if (respuesta == u"NO")
        return;
    SetCursor(Qt::WaitCursor);
    const auto restaurar = OnScopeExit([this] { SetCursor(Qt::ArrowCursor); });
    LimpiarContextoIA();
}

void TfGENEPARA::ConfigurarPlantilla(int NumeroPlantilla)
{
    TField *campo =
        DataSource1->DataSet() ? DataSource1->DataSet()->FindField(QStringLiteral("PlantillaNumericaExt")) : nullptr;
    if (!campo)
        return;
    const QString n = QString::number(NumeroPlantilla);
    const QString nombre = QStringLiteral("PlantillaNumerica") + n;
    QString texto = campo->AsString();
    const QString linea = ValorParametro(nombre, texto);
    const qsizetype blanco = linea.indexOf(u' ');
    QString mascara = blanco < 0 ? linea : linea.left(blanco);
    QString campos = blanco < 0 ? QString() : linea.mid(blanco + 1);
    MensajePedirTexto(QStringLiteral("Introduzca el formato de la plantilla número ") + n, mascara);
    MensajePedirTexto(QStringLiteral("Introduzca los nombres de los campos para la plantilla número ") + n +
                          QStringLiteral(" separados por comas"),
                      campos);
    if (!Editar())
        return;
    AsignarValorParametro(nombre, LineaPlantillaNumerica(mascara, campos), texto);
    campo->SetAsString(texto);
}

void TfGENEPARA::AsignarlasPlantillasporDefecto1Click(TComponent *)
{
    if (Editar())
        DataSource1->DataSet()
            ->FieldByName(QStringLiteral("PlantillaNumericaExt"))
            ->SetAsString(PlantillasNumericasDefecto());
}

} // namespace qvn
