-- Shader packages: each names up to three passes (1 runs first); a pass names its compiled
-- source ("fragment", a file of this folder without ".glsl") and the default values of its
-- parameters (a number, or a table of 1, 2 or 4 numbers).
ShaderPackages = {
	DefaultFontFill = {
		[1] = { fragment = "font_fill", gradient_from = { 1, 1, 1, 1 }, gradient_to = { 1, 1, 1, 1 } },
	},
	DefaultFontOutline = {
		[1] = { fragment = "font_outline", outline_color = { 0, 0, 0, 1 } },
	},
	diffuse_blur = {
		[1] = { fragment = "blur_h", radius = 1.0 },
		[2] = { fragment = "blur_v", radius = 1.0 },
	},
	desaturate = {
		[1] = { fragment = "desaturate" },
	},
	solid_color = {
		[1] = { fragment = "solid_color", solid_color = { 1, 1, 1, 1 } },
	},
	-- alpha_mul scales the drawn alpha (fades).
	variable_alpha = {
		[1] = { fragment = "variable_alpha", alpha_mul = 1.0 },
	},
	-- Grey tinted by blend_color, whose alpha scales the picture's (a lit room item, a used
	-- profile picture).
	ZELDesaturate = {
		[1] = { fragment = "zel_desaturate", blend_color = { 1, 1, 1, 1 } },
	},
	-- blend_color is the hair colour the hair parts take; add_diffuse 1 adds the vertex colour
	-- (a pointed-at actor's brightening).
	ZELChangeHue = {
		[1] = { fragment = "zel_change_hue", blend_color = { 1, 1, 1, 1 }, add_diffuse = 0.0 },
	},
}
