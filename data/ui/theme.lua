-- The UI theme: skins that widgets name with "SkinElement". A state given as a table is a
-- nine-slice frame (corners keep their size, edges and centre stretch); a state given as a
-- string is one picture stretched over the widget. A missing state draws like "MouseOff".
Settings =
{
	-- The screen the pictures were drawn for; on a screen of another height the corners scale.
	OrigWidth = 1024,
	OrigHeight = 768,
}

Skin =
{
	-- The frame of edit fields. Widget sizes snap to whole 16-pixel corners.
	{
		Name = "menu_frame",
		ClampSize = true,
		MouseOff =
		{
			TL = "ui_img/frame_tl.png", TC = "ui_img/frame_tc.png", TR = "ui_img/frame_tr.png",
			CL = "ui_img/frame_cl.png", CC = "ui_img/frame_cc.png", CR = "ui_img/frame_cr.png",
			BL = "ui_img/frame_bl.png", BC = "ui_img/frame_bc.png", BR = "ui_img/frame_br.png",
		},
		MouseOver = "ui_img/frame_glow.png",
	},
	-- The background of tool tips, stretched to each tip's size.
	{
		Name = "tip_box",
		ClampSize = false,
		MouseOff = "ui_img/tip_box.png",
	},
}
