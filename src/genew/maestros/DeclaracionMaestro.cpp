/*
 * Fills one declaration through chained calls: each call stores its arguments in the record the
 * builder holds and returns the builder, so a master reads as a single expression. Calls that set
 * a single value overwrite what an earlier one left, while pages, columns, defaults and editors
 * are appended in call order. That order matters most for columns, which take the index of the
 * page appended last. The larger calls, such as the commercial pages, are made of the same basic
 * ones. No name is checked against a table here.
 */
#include "DeclaracionMaestro.h"

namespace qvn {

namespace {

// An empty text is the null one, as the values a field never had.
QString Texto(const char *Utf8)
{
    // The pointer is read at once, so it must not be null. A text left out is passed as "", which
    // is also what the option structs start with.
    return *Utf8 ? QString::fromUtf8(Utf8) : QString();
}

} // namespace

// Built during static initialization. A declaration should read it from a function that runs after
// start-up, not from a static initializer in another source file, whose order against this one is
// not fixed.
const QString AvisoModificacionOtroUsuario =
    QStringLiteral("¡Imposible modificar el registro!. Es posible que esté siendo modificado por otro usuario.");

const QString AvisoRegistroNoGrabable = QStringLiteral(
    "¡ No se puede grabar el registro porque está bloqueado por otro usuario o porque el dato introducido no es "
    "válido !");

// Unlike Texto, an empty literal stays in the list as an empty text that is not null.
QStringList ListaValores(std::initializer_list<const char *> Valores)
{
    QStringList lista;
    for (const char *v : Valores)
        lista << QString::fromUtf8(v);
    return lista;
}

const QStringList &ValoresSiNo()
{
    // Built on the first call and shared from then on, so the reference stays valid until the
    // program ends.
    static const QStringList valores{QStringLiteral("SI"), QStringLiteral("NO")};
    return valores;
}

// With "" as Defecto the column still accepts only the two values, but new records get none, since
// Columna registers no empty default.
TOpcionesColumna SoloSiNo(const char *Defecto)
{
    return {.Valores = ValoresSiNo(), .SoloValores = true, .Defecto = Defecto};
}

// Whatever is not set here keeps the defaults of the declaration's members: the field layout, the
// key Codigo, and the counter on.
TMaestro::TMaestro(const char *Nombre, const char *Tabla, const char *Caption)
{
    d_.Nombre = Texto(Nombre);
    d_.Tabla = Texto(Tabla);
    d_.Caption = Texto(Caption);
}

TMaestro &TMaestro::Rejilla()
{
    d_.Disposicion = TDeclaracionMaestro::TDisposicion::Rejilla;
    return *this;
}

TMaestro &TMaestro::Tamano(int Ancho, int Alto)
{
    d_.Ancho = Ancho;
    d_.Alto = Alto;
    return *this;
}

TMaestro &TMaestro::DimensionEstandar()
{
    d_.Dimension = TDeclaracionMaestro::TDimension::Estandar;
    return *this;
}

TMaestro &TMaestro::AlturaAjustada()
{
    d_.Dimension = TDeclaracionMaestro::TDimension::AlturaAjustada;
    return *this;
}

TMaestro &TMaestro::Pagina(const char *Nombre, const char *Titulo)
{
    // Appending makes this the current page: the columns declared next take its index, and those
    // declared before keep theirs. After a second page, the next column gets index 1.
    d_.Paginas.append({Texto(Nombre), Texto(Titulo)});
    return *this;
}

TMaestro &TMaestro::BarraAcciones(const char *Nombre)
{
    d_.BarraAcciones = Texto(Nombre);
    return *this;
}

// Sets this one field only: a first part or a switched-off counter left by another call stays as
// it is.
TMaestro &TMaestro::Clave(const char *Campo)
{
    d_.CampoClave = Texto(Campo);
    return *this;
}

TMaestro &TMaestro::Clave(const char *CampoP1, const char *Campo)
{
    d_.CampoClaveP1 = Texto(CampoP1);
    d_.CampoClave = Texto(Campo);
    // Both parts are typed: no counter numbers a pair.
    d_.Contador = false;
    return *this;
}

TMaestro &TMaestro::RangoClave(qint64 Minimo, qint64 Maximo)
{
    // Being optional, the range tells "not given" from any pair of numbers, 0 to 0 included. The
    // two bounds are stored as they come, without comparing them.
    d_.RangoClave = QPair<qint64, qint64>(Minimo, Maximo);
    return *this;
}

TMaestro &TMaestro::SinContador()
{
    d_.Contador = false;
    return *this;
}

TMaestro &TMaestro::ReiniciarConClave()
{
    d_.SalidaClave = TDeclaracionMaestro::TSalidaClave::Reinicio;
    return *this;
}

TMaestro &TMaestro::ConsultarClaveEnRejilla()
{
    d_.ClaveConsultadaEnRejilla = true;
    return *this;
}

TMaestro &TMaestro::RefrescarTrasGrabar()
{
    d_.RefrescarTrasGrabar = true;
    return *this;
}

TMaestro &TMaestro::SinRefrescoTrasEliminacionMultiple()
{
    d_.RefrescarTrasEliminacionMultiple = false;
    return *this;
}

TMaestro &TMaestro::CierreSoloSinEdicion()
{
    d_.CierreSoloSinEdicion = true;
    return *this;
}

TMaestro &TMaestro::SinDocumentacionElectronica()
{
    d_.DocumentacionElectronica = false;
    return *this;
}

TMaestro &TMaestro::MantenerNombreTabla()
{
    d_.MantenerNombreTabla = true;
    return *this;
}

TMaestro &TMaestro::ComprobarSoloColumnaSeleccionada()
{
    d_.ComprobarSoloColumnaSeleccionada = true;
    return *this;
}

TMaestro &TMaestro::AvisoModificacion(const QString &Aviso)
{
    d_.AvisoModificacion = Aviso;
    return *this;
}

TMaestro &TMaestro::AvisoAlta(const char *Aviso)
{
    d_.AvisoAlta = Texto(Aviso);
    return *this;
}

TMaestro &TMaestro::PreguntaEliminacion(const char *Pregunta)
{
    // Converted directly and not through Texto, so an empty question would be stored as an empty
    // text that is not null.
    d_.PreguntaEliminacion = QString::fromUtf8(Pregunta);
    return *this;
}

TMaestro &TMaestro::DefectoCampo(const char *Campo, const char *Valor)
{
    // Goes into the same list as the defaults given with columns. A second default for a field is
    // added after the first and does not replace it.
    d_.Defectos.append({Texto(Campo), Texto(Valor)});
    return *this;
}

TMaestro &TMaestro::ColumnasDireccion()
{
    // The eight columns fall on the page declared last, or on the header when there is none yet.
    return Columna("Direccion", "Dirección")
        .Columna("CodigoPostal", "Código Postal")
        .Columna("Poblacion", "Población")
        .Columna("Provincia", "Provincia")
        .Columna("Pais", "País")
        .Columna("CIF", "CIF")
        .Columna("Telefono", "Teléfono")
        .Columna("Fax", "FAX");
}

// Columns declared after this call land on "PagAgente", the last page it opens, until another
// Pagina follows.
TMaestro &TMaestro::PaginasComerciales(const TPaginasComerciales &Paginas)
{
    const char *const cifra = "#,###.##";
    Pagina("PagDescuentos", "Descuentos")
        .Columna("DtoComercial", "Dto. Comercial", {.Formato = cifra})
        .Columna("DtoEspecial", "Dto. Especial", {.Formato = cifra})
        .Columna("DtoPPago", "Dto. P.Pago", {.Formato = cifra})
        .Columna("RgoFinanciacion", "Rgo. Financiación", {.Formato = cifra});
    // Added while the discounts page is still the last one. After the next Pagina they would
    // belong to the currency page.
    for (const TPaginasComerciales::TColumna &c : Paginas.Descuentos)
        Columna(c.Campo, c.Titulo, c.Opciones);
    Pagina("PagMoneda", "Moneda").Columna("CodigoMoneda", "Moneda").Columna("Cambio", "Cambio", {.Formato = cifra});
    Pagina("PagTransporte", Paginas.TituloTransporte)
        .Columna("CodigoTransporte", "Transportista")
        .Columna("TipoPortes", "Tipo Portes",
                 {.Valores = ListaValores({"Debidos", "Pagados", "En Factura", "Reposición"}), .SoloValores = true})
        .Columna("ImportePortes", "Importe Portes", {.Formato = cifra})
        .Columna("Reexpedidor", "Reexpedidor")
        .Columna("CodigoReexpedidor", "Cód. Reexpedidor")
        .Columna("Incoterms", "Incoterms", {.Valores = Paginas.Incoterms})
        .Columna("Seguros", "Seguros", {.Formato = cifra})
        .Columna("Fletes", "Fletes", {.Formato = cifra});
    // Done before the document's own freight columns are added, so naming one of those finds
    // nothing and the code goes after "Fletes". With the default "Incoterms" the column is already
    // in its place and the order does not change.
    MoverColumna(QStringLiteral("CodigoReexpedidor"), Texto(Paginas.CodigoReexpedidorAntesDe));
    for (const TPaginasComerciales::TColumna &c : Paginas.Transporte)
        Columna(c.Campo, c.Titulo, c.Opciones);
    Pagina("PagEmbalaje", "Embalaje")
        .Columna("TipoEmbalaje", "Tipo Embalaje")
        .Columna("ImporteEmbalaje", "Importe Embalaje", {.Formato = cifra})
        .Columna("PorcentajeIVAPortes", "%IVA Portes", {.Formato = cifra})
        .Columna("PorcentajeRgoPortes", "%Rgo Portes", {.Formato = cifra})
        .Columna("PesoNeto", "Peso Neto", {.Formato = cifra})
        .Columna("PesoBruto", "Peso Bruto", {.Formato = cifra})
        .Columna("NumeroBultos", "Nº Bultos", {.Formato = cifra})
        .Columna("MarcasEmbalaje", "Marcas")
        .Columna("Volumen", "Volumen", {.Formato = cifra});
    MoverColumna(QStringLiteral("MarcasEmbalaje"), Texto(Paginas.MarcasAntesDe));
    return Pagina("PagAgente", "Agente")
        .Columna("CodigoAgente", "Agente")
        .Columna("CodigoResponsableCuenta", "Responsable Cuenta");
}

// Changes only the place in the flat list, not the column's page index. With A, B, C, moving C
// before A takes C out, finds A at 0 and gives C, A, B.
void TMaestro::MoverColumna(const QString &Campo, const QString &AntesDe)
{
    const auto posicion = [this](const QString &Nombre) {
        // Searched from the end, so that of two columns with the same name the one declared last
        // is found, not one of an earlier page.
        for (qsizetype i = d_.Columnas.size() - 1; i >= 0; --i)
            if (d_.Columnas[i].Campo == Nombre)
                return i;
        return qsizetype(-1);
    };
    // Campo must be present, as takeAt needs a valid index; both callers pass a column they have
    // just declared. It is taken out before AntesDe is looked up, so that the position found
    // already fits the shortened list.
    const TColumnaMaestro columna = d_.Columnas.takeAt(posicion(Campo));
    // A name the page lacks leaves the column last.
    const qsizetype antes = posicion(AntesDe);
    d_.Columnas.insert(antes < 0 ? d_.Columnas.size() : antes, columna);
}

TMaestro &TMaestro::Columna(const char *Campo, const char *Titulo, const TOpcionesColumna &Opciones)
{
    TColumnaMaestro c;
    c.Campo = Texto(Campo);
    c.Titulo = Texto(Titulo);
    c.Formato = Texto(Opciones.Formato);
    c.Ancho = Opciones.Ancho;
    c.Alto = Opciones.Alto;
    c.Valores = Opciones.Valores;
    c.Comprobada = Opciones.SoloValores;
    // The last page's index: no page gives 0 - 1 = -1, the header, and three pages give 2.
    c.Pagina = static_cast<int>(d_.Paginas.size()) - 1;
    // Without a table the lookup fields stay null, although the options always carry the key name
    // "Codigo" by default.
    if (*Opciones.Lookup.Tabla) {
        c.TablaLookup = Texto(Opciones.Lookup.Tabla);
        c.ResultadoLookup = Texto(Opciones.Lookup.Resultado);
        c.CampoLookup = Texto(Opciones.Lookup.Campo);
        c.ClaveLookup = Texto(Opciones.Lookup.Clave);
    }
    // Only an empty text means no default: "0" is registered like any other value.
    if (*Opciones.Defecto)
        d_.Defectos.append({c.Campo, Texto(Opciones.Defecto)});
    d_.Columnas << c;
    return *this;
}

TMaestro &TMaestro::Foto()
{
    d_.Piezas.Foto = true;
    return *this;
}

TMaestro &TMaestro::Detalle(const char *Tabla, const char *CampoClaveMaestro, const char *Titulo)
{
    d_.Piezas.TablaDetalle = Texto(Tabla);
    d_.Piezas.CampoDetalle = Texto(CampoClaveMaestro);
    d_.Piezas.TituloDetalle = Texto(Titulo);
    return *this;
}

// The detail table itself comes from Detalle, called before or after. A second call replaces the
// number field and the grid's name but adds to its columns.
TMaestro &TMaestro::Lineas(const char *CampoLinea, const char *NombreRejilla,
                           std::initializer_list<std::pair<const char *, const char *>> Columnas)
{
    d_.Piezas.CampoLinea = Texto(CampoLinea);
    d_.Piezas.RejillaLineas = Texto(NombreRejilla);
    for (const auto &[campo, titulo] : Columnas)
        d_.Piezas.ColumnasLineas.append({Texto(campo), Texto(titulo)});
    return *this;
}

TMaestro &TMaestro::CabeceraYLineas()
{
    d_.Piezas.CabeceraYLineas = true;
    return *this;
}

TMaestro &TMaestro::CIFRepetido(const char *Nombre, const char *ControlSiguiente)
{
    d_.Piezas.NombreCIF = Texto(Nombre);
    d_.Piezas.SiguienteCIF = Texto(ControlSiguiente);
    return *this;
}

TMaestro &TMaestro::CuentaContable(const char *Campo, TCuentaAusente Ausente)
{
    d_.Piezas.CuentaContable = Texto(Campo);
    d_.Piezas.CuentaAusente = Ausente;
    return *this;
}

TMaestro &TMaestro::EditorINI(const char *Campo, const QString &Defectos, const QString &Opciones)
{
    // Each call adds an editor, so a master can have several such memo fields.
    d_.Piezas.EditoresINI.append({Texto(Campo), Defectos, Opciones});
    return *this;
}

// The keys "A" and "B" give the defaults "A=NO" and "B=NO" on two lines and the options "A=SI,NO"
// and "B=SI,NO" on two others, in the order of the call.
TMaestro &TMaestro::EditorINISiNo(const char *Campo, std::initializer_list<const char *> Claves)
{
    QStringList defectos, opciones;
    for (const QString &clave : ListaValores(Claves)) {
        defectos << clave + QStringLiteral("=NO");
        opciones << clave + QStringLiteral("=SI,NO");
    }
    return EditorINI(Campo, defectos.join(QStringLiteral("\r\n")), opciones.join(QStringLiteral("\r\n")));
}

TMaestro &TMaestro::Contactos()
{
    d_.Piezas.Contactos = true;
    return *this;
}

TMaestro &TMaestro::UsuarioWeb(const char *Prefijo)
{
    d_.Piezas.PrefijoUsuarioWeb = Texto(Prefijo);
    return *this;
}

TMaestro &TMaestro::CorreoElectronico(const char *Campo)
{
    d_.Piezas.CorreoElectronico = Texto(Campo);
    return *this;
}

TMaestro &TMaestro::GruposAnalisis(const char *Perfil)
{
    d_.Piezas.PerfilGrupoAnalisis = Texto(Perfil);
    return *this;
}

} // namespace qvn
