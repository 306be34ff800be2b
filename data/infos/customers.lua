-- The kinds of customer group: who comes, what they ask for and where they are served. Their
-- icons are drawn from tools/uiart/data/ui_img/customers/.
Customers =
{
	{ Name = "walkin", MinSize = 1, MaxSize = 2, Actors = "customer_anna,customer_ben",
	  Requests = "shampoo,towel", Likes = "conditioner", WaitCycle = 40.0, WorkCycle = 8.0,
	  ServiceProps = "wash_table[1]", Logic = "basic[1]", Icon = "ui_img/customers/walkin.png" },
	{ Name = "takeout", Actors = "customer_ben", Requests = "shampoo", WaitCycle = 35.0,
	  ServiceProps = "takeout_counter[1]", Logic = "takeout[1]", LowPatienceThreshold = 1 },
	-- The chapter's clients come alone and order a service at a wash chair (one chair each).
	{ Name = "single", MinSize = 1, MaxSize = 1, Actors = "customer_anna,customer_ben,customer_cleo",
	  Requests = "env1_shampoo,env1_towel", WaitCycle = 55.0, WorkCycle = 8.0,
	  ServiceProps = "env1_wash_chair[1]", Logic = "basic[1]", Icon = "ui_img/customers/client.png" },
}
