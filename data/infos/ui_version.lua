-- Changes to panels per edition and distribution: a row applies when the running build has
-- the version tag of "Version" ("!tag": when it has not). It shows the widget when
-- "IsVisible" is true, else hides it; a shown widget takes the non-empty "ImageOff",
-- "ImageOver" and "Text". The editions' tags are "qm", "vt" and "grandor"; "pc", "stream",
-- "survey" and "arc" name the platform and the kind of build.
UIVersion =
{
	-- The version line names the edition.
	{ UIPanel = "main_menu", Version = "qm", Widget = "Version", Text = "MENU_VERSION_QM", IsVisible = true },
	{ UIPanel = "main_menu", Version = "vt", Widget = "Version", Text = "MENU_VERSION_VT", IsVisible = true },
	-- Survey builds lead players to Play.
	{ UIPanel = "main_menu", Version = "survey", Widget = "btn_play", ImageOff = "ui_img/button_over.png",
	  ImageOver = "ui_img/button_click.png", IsVisible = true },
	-- Off the PC there is no keyboard for typing a name.
	{ UIPanel = "main_menu", Version = "!pc", Widget = "PlayerName", IsVisible = false },
}
