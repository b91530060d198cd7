// The generic row editor and the INI-record editor as the dialogs see them:
// what is put into the viewer and stored from it, and how defaults and
// current lines merge.
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionesEmpresa.h>
#include <genew/db/QVNTable.h>

namespace qvn::test {

using namespace qvn;

namespace {

// Drives the row editor and the INI editor with no real dialog: SetUp installs hooks that record
// each request and answer it as a user would. A test sets respuesta and aceptar first, calls the
// module, then checks both the request recorded in vistas or editores and the result stored or
// returned. The row tests share the table FICHA, which starts with the single row K'1.
class Mantenimiento : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        Empresa(QStringLiteral("CREATE TABLE FICHA (Codigo VARCHAR(10) NOT NULL, Nombre VARCHAR(20) NULL, Edad "
                               "INTEGER NULL, CONSTRAINT FICHA_Clave1 PRIMARY KEY (Codigo))"));
        Empresa(QStringLiteral("INSERT INTO FICHA VALUES ('K''1', 'Ana', 30)"));
        // Stands in for the viewer. Answers go to rows by position, and a null QString leaves the
        // offered value alone, whereas an empty but non-null one would overwrite it.
        TModuloDatos::Ganchos().VisorCampos = [this](TPeticionVisorCampos &p) {
            // Recorded before the answers go in, so vistas holds what the module offered and not
            // what was typed.
            vistas.append(p);
            for (int i = 0; i < respuesta.size() && i < p.Filas.size(); ++i)
                if (!respuesta[i].isNull())
                    p.Filas[i].Valor = respuesta[i];
            return aceptar;
        };
        // On acceptance only the first row is changed, so the others show what passes through
        // untouched.
        TModuloDatos::Ganchos().EditorRegistroINI = [this](TPeticionRegistroINI &p) {
            editores.append(p);
            if (aceptar && !p.Filas.isEmpty())
                p.Filas[0].Valor = QStringLiteral("editado");
            return aceptar;
        };
    }
    void TearDown() override
    {
        // The hooks hold this object, so they must be cleared before it is destroyed.
        TModuloDatos::Ganchos().VisorCampos = nullptr;
        TModuloDatos::Ganchos().EditorRegistroINI = nullptr;
        ModuloFixture::TearDown();
    }

    QString Fila(const QString &codigo)
    {
        return EscalarEmpresa(QStringLiteral("SELECT Nombre FROM FICHA WHERE Codigo = ?"), {codigo}).toString() + "/" +
               EscalarEmpresa(QStringLiteral("SELECT Edad FROM FICHA WHERE Codigo = ?"), {codigo}).toString();
    }

    QList<TPeticionVisorCampos> vistas;
    QList<TPeticionRegistroINI> editores;
    QStringList respuesta;
    bool aceptar = true;
};

TEST_F(Mantenimiento, ARowIsCreatedFromTheViewersValues)
{
    // The null first entry keeps the key offered by the module; the others answer Nombre and Edad.
    respuesta = {QString(), QStringLiteral("Luis"), QStringLiteral("41")};
    EXPECT_TRUE(modulo->MantenerRegistroSinTabla(QStringLiteral("FICHA"), QStringLiteral("K2;"),
                                                 QStringLiteral("Nombre;Edad;"), QStringLiteral("Nadie;")));
    ASSERT_EQ(vistas.size(), 1);
    const TPeticionVisorCampos &vista = vistas[0];
    EXPECT_EQ(vista.Caption, QStringLiteral("Crear Registro en la Tabla FICHA"));
    EXPECT_EQ(vista.Modo, QStringLiteral("VisorAgregarDatos"));
    // The key part comes first as the one fixed row, ahead of the fields asked for.
    EXPECT_EQ(vista.FilasFijas, 1);
    ASSERT_EQ(vista.Filas.size(), 3);
    EXPECT_EQ(vista.Filas[0].Campo + "=" + vista.Filas[0].Valor, QStringLiteral("Codigo=K2"));
    EXPECT_EQ(vista.Filas[1].Campo + "=" + vista.Filas[1].Valor, QStringLiteral("Nombre=Nadie"));
    // Defaults match the fields by position. "Nadie;" covers Nombre alone, so Edad starts empty.
    EXPECT_EQ(vista.Filas[2].Campo + "=" + vista.Filas[2].Valor, QStringLiteral("Edad="));
    EXPECT_EQ(Fila(QStringLiteral("K2")), QStringLiteral("Luis/41"));
}

TEST_F(Mantenimiento, EditingFindsTheRowOrShowsNothing)
{
    // A missing row ends the edit before the viewer opens.
    EXPECT_FALSE(modulo->MantenerRegistroSinTabla(QStringLiteral("FICHA"), QStringLiteral("NoExiste;"),
                                                  QStringLiteral("Nombre"), {}, QStringLiteral("Editar")));
    EXPECT_TRUE(vistas.isEmpty());

    respuesta = {QString(), QStringLiteral("Eva"), QStringLiteral("no es número")};
    EXPECT_TRUE(modulo->MantenerRegistroSinTabla(QStringLiteral("FICHA"), QStringLiteral("K'1"),
                                                 QStringLiteral("Nombre;OTRA>Edad"), {}, QStringLiteral("Editar")));
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_EQ(vistas[0].Caption, QStringLiteral("Editar Registro en la Tabla FICHA"));
    EXPECT_EQ(vistas[0].Filas[1].Valor, QStringLiteral("Ana"));
    // The entry "OTRA>Edad" is passed on whole at its field's position, while the value is stored
    // in Edad.
    EXPECT_EQ(vistas[0].ListaTablasConexion, (QStringList{QString(), QStringLiteral("OTRA>Edad")}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡El valor Edad = no es número es incorrecto!")});
    // The wrong number is reported and skipped: Edad keeps 30, the name is saved and the call
    // still returns true.
    EXPECT_EQ(Fila(QStringLiteral("K'1")), QStringLiteral("Eva/30"));

    aceptar = false;
    EXPECT_FALSE(
        modulo->MantenerRegistroSinTabla(QStringLiteral("FICHA"), QStringLiteral("K3"), QStringLiteral("Nombre"), {}));
    // Cancelling the viewer must not create K3.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM FICHA")).toInt(), 1);
}

// A row edited in a database named by the caller ("?" and its name, as for
// another company's file) is found by its key as in the company's own.
TEST_F(Mantenimiento, ARowOfANamedDatabaseIsEditedByItsKey)
{
    // The empty name stands for the company's own database; the second turn names one explicitly.
    for (const QString &base : {QString(), QStringLiteral("?") + DatabaseNameEmpresa(1)}) {
        vistas.clear();
        // The name differs between turns, so the second cannot pass on what the first stored.
        respuesta = {QString(), QStringLiteral("Eva") + base};
        EXPECT_TRUE(modulo->MantenerRegistroSinTabla(QStringLiteral("FICHA"), QStringLiteral("K'1"),
                                                     QStringLiteral("Nombre"), {}, QStringLiteral("Editar"), base))
            << base.toStdString();
        EXPECT_EQ(vistas.size(), 1);
        EXPECT_EQ(Fila(QStringLiteral("K'1")), QStringLiteral("Eva") + base + QStringLiteral("/30"));
    }
}

TEST_F(Mantenimiento, TheDefaultsGiveTheRowsOfTheIniEditor)
{
    // The defaults decide which rows exist, and the current lines give their values. A is missing
    // from the lines and takes 1, B is present but empty and stays empty, C is not among the
    // defaults and is dropped, and D becomes p,r.
    const QString defecto = QStringLiteral("A=1\r\nB=2\r\nD=x\r\n");
    const QString lineas = QStringLiteral("B=\r\nC=3\r\nD=p,r");
    const QString opciones = QStringLiteral("A=si,no\r\nB=ELLIPSIS\r\nD=ELLIPSIS_VALORES:p,q,r");
    aceptar = false;
    // The editor is cancelled, yet the merged lines come back rather than the text passed in.
    EXPECT_EQ(modulo->EditarRegistroINI(defecto, lineas, {}, QStringLiteral("Nombre;Valor"), opciones,
                                        QStringLiteral("Formato=10,20,300,x\r\nDescripcion=Texto")),
              QStringLiteral("A=1\r\nB=\r\nD=p,r\r\n"));
    ASSERT_EQ(editores.size(), 1);
    const TPeticionRegistroINI &editor = editores[0];
    EXPECT_EQ(editor.Caption, QStringLiteral("Editor de Registro INI"));
    EXPECT_EQ(editor.Descripcion, QStringLiteral("Texto"));
    EXPECT_EQ(editor.TituloNombre + "|" + editor.TituloValor, QStringLiteral("Nombre|Valor"));
    // The "x" in Formato is not a number and becomes 0.
    EXPECT_EQ(QList<int>({editor.Left, editor.Top, editor.Width, editor.Height}), QList<int>({10, 20, 300, 0}));
    ASSERT_EQ(editor.Filas.size(), 3);
    // An asterisk marks the values already chosen: D holds p and r, so q stays plain.
    EXPECT_EQ(editor.OpcionesLineas, (QStringList{"A=si,no", "B=ELLIPSIS", "D=ELLIPSIS_VALORES:p*,q,r*"}));

    // With this action a cancel is reported as such, so the caller can tell it from an unchanged
    // record.
    EXPECT_EQ(modulo->EditarRegistroINI(defecto, lineas, {}, {}, {}, QStringLiteral("Accion=CancelacionEfectiva")),
              QStringLiteral("Cancelada"));
    aceptar = true;
    // The text has no final line end, but the result closes every line with CRLF.
    EXPECT_EQ(modulo->MantenerRegistroInstrucciones(QStringLiteral("X=1\r\nY=2"), {}),
              QStringLiteral("X=editado\r\nY=2\r\n"));
    EXPECT_EQ(editores.last().Caption, QStringLiteral("Mantenimiento de Instrucciones"));
    EXPECT_EQ(editores.last().TituloNombre, QStringLiteral("Instrucción"));
}

} // namespace

} // namespace qvn::test
